// The mounted-weapons step of a vehicle: the seat that controls a weapon's part fires it, every weapon ticks, and
// what the weapons answer becomes shots (object requests of the vehicle), reloads and recoil. The spread of a
// weapon changes only while its seat is manned.
#include <optional>
#include <vector>

#include "base/rows.h"
#include "game/entry/entry.h"
#include "physics/craft_step.h"
#include "physics/physics.h"
#include "weapons/damage.h"
#include "weapons/firearms/shots.h"

namespace entry {
namespace {

// What one weapon's events need of its vehicle and seat this tick.
struct EventContext {
  std::optional<MountFrame> camera;  // the seat's camera
  MountFrame part;                   // the mounting part's world frame
  sim::Vec3 velocity{};         // the vehicle's
  uint32_t shot_seed = 0;
  uint64_t seat = 0;
  std::vector<sim::ObjectRequest>* requests = nullptr;
  std::vector<MountRecoil>* recoil = nullptr;
};

void mounted_weapon_event(const EventContext& c, firearms::WeaponState& weapon, firearms::WeaponEventKind kind) {
  const firearms::FirearmTemplate& t = *weapon.tmpl;
  switch (kind) {
    case firearms::WeaponEventKind::Shot: {
      const MountFrame muzzle = t.fire_in_camera_dof && c.camera ? *c.camera : c.part;
      // Every shot is made before any is named: both draw on the weapon's random state, shots first.
      const size_t first = c.requests->size();
      firearms::firing_positions(weapon,
                                 {.aim_frame = muzzle.rotation,
                                  .origin = muzzle.position,
                                  .root_velocity = c.velocity,
                                  .gravity = MOUNTED_SHOT_GRAVITY,
                                  .seed = c.shot_seed},
                                 [&](const firearms::Shot& shot) {
                                   c.requests->push_back(sim::ObjectRequest{.shot = shot, .seat = c.seat});
                                 });
      for (size_t i = first; i < c.requests->size(); ++i) {
        (*c.requests)[i].template_name = firearms::next_projectile_name(weapon);
      }
      // The recoil pushes at the gun's own part even when the shot leaves from the camera.
      if (t.firing_force > 0) {
        const sim::Vec3 z{c.part.rotation[6], c.part.rotation[7], c.part.rotation[8]};
        c.recoil->push_back(MountRecoil{.point = c.part.position, .impulse = z * -t.firing_force});
      }
      break;
    }
    case firearms::WeaponEventKind::Empty: (void)firearms::handle_input(weapon, firearms::CODE_RELOAD, false); break;
    case firearms::WeaponEventKind::Nothing:
    case firearms::WeaponEventKind::InputPassed:
    case firearms::WeaponEventKind::ChargeReleased:
    case firearms::WeaponEventKind::LastRoundHidden: break;
  }
}

}  // namespace

void mounted_weapons_step(sim::Sim& sim, ObjectRow vehicle, const std::vector<std::optional<SeatInputs>>& seats,
                          float dt) {
  MountedScratch& scratch = sim.mounted_scratch;
  scratch.recoil.clear();
  bool destroy = false;
  {
    sim::ControlObject& v = sim.control_objects[vehicle];
    const std::vector<sim::CraftPart>& parts = v.mover.craft.parts;
    craft::part_poses(parts, v.mover.body.orientation, v.mover.body.position, true, true, scratch.poses);
    const std::vector<craft::PartPose>& poses = scratch.poses;
    const size_t camera_seats = std::max<size_t>(1, seats.size());
    scratch.cameras.assign(camera_seats, std::nullopt);
    for (size_t i = 0; i < parts.size(); ++i) {
      if (parts[i].kind != sim::CraftPartKind::Camera || parts[i].group >= camera_seats) continue;
      if (!scratch.cameras[parts[i].group]) scratch.cameras[parts[i].group] = MountFrame{poses[i].surface, poses[i].position};
    }
    // Shots go straight onto the vehicle's own request list, which the tick drains.
    for (sim::MountedWeapon& w : v.mounted_weapons) {
      const sim::CraftPart& part = base::row(parts, w.part, "craft parts");
      const uint64_t seat = part.group;
      const std::optional<SeatInputs>* snapshot = seat < seats.size() && seats[seat] ? &seats[seat] : nullptr;
      const EventContext context{
          .camera = seat < scratch.cameras.size() ? scratch.cameras[seat] : std::nullopt,
          .part = MountFrame{poses[w.part].surface, poses[w.part].position},
          .velocity = v.mover.body.velocity,
          .shot_seed = snapshot ? (*snapshot)->shot_seed : 0,
          .seat = seat,
          .requests = &v.object_requests,
          .recoil = &scratch.recoil,
      };
      if (snapshot) {
        const SeatInputs& in = **snapshot;
        const uint64_t fire = w.weapon.tmpl->fire_input;
        if (fire < sim::INPUT_SLOTS && ((in.input_mask >> fire) & 1u) && base::row(in.inputs, fire, "inputs") > 0.5f) {
          const firearms::WeaponEvent e = firearms::handle_input(w.weapon, firearms::CODE_FIRE, false);
          mounted_weapon_event(context, w.weapon, e.kind);
        }
        firearms::fire_deviation_step(w.weapon);
      }
      for (const firearms::WeaponEvent& e : firearms::tick(w.weapon, dt)) mounted_weapon_event(context, w.weapon, e.kind);
    }
    for (const MountRecoil& r : scratch.recoil) physics::push(v.mover.body, r.point, r.impulse);
    for (sim::MountedWeapon& w : v.mounted_weapons) {
      destroy = destroy || w.weapon.destroy_vehicle;
      w.weapon.destroy_vehicle = false;
    }
  }
  if (destroy) damage::damage_soldier(sim, vehicle, 1e10f, damage::CAUSE_CERTAIN_DESTRUCTION);
}

}  // namespace entry
