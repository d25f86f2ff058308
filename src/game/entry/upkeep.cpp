// What a vehicle gets from its seats every tick (the occupants' inputs), the tick's seat step with the kit pick-up,
// and the upkeep that runs twice a second: abandoned spawner vehicles decay, submarines use and regain air and feel
// their crush depth. Damage amounts scale with the time gathered since the last check, so the rate of checks does
// not matter.
#include <algorithm>
#include <cmath>

#include "game/entry/entry.h"
#include "game/kit/kit.h"
#include "sim/create/kit_parts.h"
#include "sim/level.h"
#include "weapons/damage.h"
#include "weapons/soldier/weapons.h"

namespace entry {
namespace {

// Carries the occupants' inputs into their vehicle every tick, and wears down vehicles that are
// left alone or stay too deep. step starts the engines of driven objects, runs the input and kit
// pick-up row by row, and then makes a second pass that copies seat inputs and steps mounted
// weapons, so seats are read as the input pass left them. vehicle_upkeep gathers time per object
// and deals damage through damage::damage_soldier, to vehicles as well as crews. It asks attended
// whether a spawner vehicle decays: a player on foot within its radius, an occupant or nearness to
// its spawner prevents that.
bool attended(const sim::Sim& sim, const sim::ControlObject& r) {
  const float radius2 = r.mover.radius * r.mover.radius;
  for (const sim::ControlObject& o : sim.control_objects) {
    if (o.removed || o.in_vehicle || !o.soldier_anim || !o.soldier_anim->player_controlled) continue;
    const sim::Vec3 d = o.mover.body.position - r.mover.body.position;
    if (base::dot(d, d) < radius2) return true;
  }
  for (const auto& occupant : r.occupants) {
    if (occupant) return true;
  }
  // With nobody near or aboard, a vehicle still counts as attended up to and including
  // lost_distance from its spawner, so one that was not driven off does not decay.
  const sim::Vec3 d = r.mover.body.position - r.spawner_position;
  return std::sqrt(base::dot(d, d)) <= r.lost_distance;
}

// Soldier j on foot, pressing the drop key, takes the nearest kit lying within reach, at most once in 2 s: he
// drops the kit he carried (with his weapons), carries the new one, and takes its items and its weapons.
void pick_up_kit(sim::Sim& sim, ObjectRow j) {
  {
    const sim::ControlObject& s = sim.control_objects[j];
    if (!s.soldier_anim || s.removed || s.in_vehicle) return;
    const sim::SoldierAnim& a = *s.soldier_anim;
    if (!a.player_controlled || !a.controlled || !pressed(a, INPUT_DROP) || !settled(a)) return;
    if (a.kit_taken_at && !(sim.time - *a.kit_taken_at > KIT_PICKUP_GAP_S)) return;
  }
  // Chosen before the old kit is dropped: in_reach rejects a kit that has a carrier, so his own is
  // passed over here. Once kit::step had laid it at his feet, it could be the nearest and he would
  // take it straight back.
  const std::optional<sim::PlacedRow> kit = kit::nearest_in_reach(sim, sim.control_objects[j].mover.body.position);
  if (!kit) return;
  // Must run before the new kit is recorded: it drops whatever kit_object names, clears kit_items
  // and moves his weapons into the dropped kit.
  kit::step(sim, j, false);
  std::vector<sim::KitItem> items = create::read_active_kit_parts(sim.level.registry, sim.placed_objects[*kit].name);
  sim::PlacedObject& k = sim.placed_objects[*kit];
  k.carrier = j;
  k.vanish_tick.reset();
  sim::SoldierAnim& a = *sim.control_objects[j].soldier_anim;
  a.kit_object = *kit;
  a.kit_taken_at = sim.time;
  a.kit_items = std::move(items);
  // The exchange empties the kit's weapon list, so the weapons are not held twice while he carries
  // it; kit::step fills the list again when he drops it.
  soldier::enter_kit(sim, j, std::exchange(sim.placed_objects[*kit].weapons, {}));
  sim.kit_pickups.push_back(sim::KitPickupEntry{.tick = sim.tick, .soldier = j, .placed_object = *kit});
}

}  // namespace

std::vector<std::optional<SeatInputs>> seat_inputs(sim::Sim& sim, ObjectRow vehicle) {
  std::vector<std::optional<SeatInputs>> snapshots;
  seat_inputs(sim, vehicle, snapshots);
  return snapshots;
}

void seat_inputs(sim::Sim& sim, ObjectRow vehicle, std::vector<std::optional<SeatInputs>>& snapshots) {
  snapshots.clear();
  for (const auto& occupant : sim.control_objects[vehicle].occupants) {
    const sim::ControlObject* s = occupant ? &sim.control_objects[*occupant] : nullptr;
    if (!s || !s->soldier_anim) {
      snapshots.emplace_back();
      continue;
    }
    snapshots.push_back(SeatInputs{.inputs = s->soldier_anim->inputs,
                                   .input_mask = s->soldier_anim->input_mask,
                                   .shot_seed = s->soldier_anim->shot_seed});
  }
  sim::ControlObject& v = sim.control_objects[vehicle];
  for (size_t i = 0; i < snapshots.size(); ++i) {
    // A free seat writes nothing, so its target keeps the inputs last written there.
    if (!snapshots[i]) continue;
    sim::InputVector* target = nullptr;
    // Seat 0 controls the craft itself and seat i feeds group i - 1, so seat 2 writes
    // group_inputs[1]. A seat beyond the groups keeps its snapshot but moves no part of the craft.
    if (i == 0) {
      target = &v.mover.craft.inputs;
    } else if (i - 1 < v.mover.craft.group_inputs.size()) {
      target = &v.mover.craft.group_inputs[i - 1];
    } else {
      continue;
    }
    const SeatInputs& from = *snapshots[i];
    for (size_t j = 0; j < target->size(); ++j) {
      // A slot whose mask bit is clear becomes 0 instead of keeping last tick's value: mask 5
      // copies slots 0 and 2 and zeroes the rest. The slot test comes first to keep the shift
      // within the mask.
      const bool given = j < sim::INPUT_SLOTS && ((from.input_mask >> j) & 1u);
      (*target)[j] = given ? base::row(from.inputs, j, "inputs") : 0.0f;
    }
  }
}

void step(sim::Sim& sim, float dt) {
  for (sim::ControlObject& o : sim.control_objects) {
    if (!o.driver) continue;
    for (sim::CraftPart& p : o.mover.craft.parts) {
      if (sim::EnginePart* e = sim::engine_of(p)) e->state.running = true;
    }
  }
  const uint64_t rows = sim.control_objects.size();
  for (uint64_t j = 0; j < rows; ++j) {
    handle_input(sim, ObjectRow(j));
    pick_up_kit(sim, ObjectRow(j));
  }
  for (uint64_t k = 0; k < sim.control_objects.size(); ++k) {
    // Runs for rows without mounted weapons too, because it also writes the craft's inputs. The
    // shared scratch list holds this row's seats only until the next row overwrites it.
    seat_inputs(sim, ObjectRow(k), sim.mounted_scratch.seats);
    const sim::ControlObject& o = sim.control_objects[ObjectRow(k)];
    if (!o.removed && !o.mounted_weapons.empty()) {
      mounted_weapons_step(sim, ObjectRow(k), sim.mounted_scratch.seats, dt);
    }
  }
}

void vehicle_upkeep(sim::Sim& sim, float dt) {
  for (uint64_t row = 0; row < sim.control_objects.size(); ++row) {
    const ObjectRow r(row);
    {
      sim::ControlObject& o = sim.control_objects[r];
      if (o.removed || o.in_vehicle || (!o.spawner_link && !o.submarine)) continue;
      o.upkeep_timer += dt;
      if (o.upkeep_timer < UPKEEP_PERIOD_S) continue;
    }
    // The whole gathered time, overrun included, which is why the timer restarts at 0. With a
    // period of 0.5 s and ticks of 0.2 s, the third tick gives e = 0.6, and a rate of 10 a second
    // costs 6.
    const float e = sim.control_objects[r].upkeep_timer;
    sim.control_objects[r].upkeep_timer = 0;
    if (sim.control_objects[r].spawner_link) {
      if (attended(sim, sim.control_objects[r])) {
        sim.control_objects[r].lost_countdown = sim.control_objects[r].time_to_live;
      } else if (sim.control_objects[r].lost_countdown != 0) {
        // The clamp lands on exactly 0, which the test above relies on. The check that reaches 0
        // does no damage yet; the next unattended one does.
        sim.control_objects[r].lost_countdown = std::max(sim.control_objects[r].lost_countdown - e, 0.0f);
      } else {
        damage::damage_soldier(sim, r, sim.control_objects[r].damage_when_lost * e, damage::CAUSE_LOST_VEHICLE);
      }
    }
    if (!sim.control_objects[r].submarine) continue;
    const sim::SubmarineData sub = *sim.control_objects[r].submarine;
    const float depth = sim.control_objects[r].mover.body.immersion;
    if (sub.crush_depth > 0 && depth > sub.crush_depth) {
      damage::damage_soldier(sim, r, sub.crush_damage * e, damage::CAUSE_SUBMARINE);
    }
    // Left unclamped below so that a shortfall shows: air 0.01 with a use of 0.04 a second over
    // 0.5 s gives -0.01, which stores 0 and hurts the crew. Air that ends at exactly 0 does not
    // hurt them yet.
    const float a = depth <= sub.refill_depth ? std::min(sub.air + sub.air_refill * e, 1.0f) : sub.air - sub.air_use * e;
    sim.control_objects[r].submarine->air = std::max(a, 0.0f);
    if (a < 0) {
      // A copy, so the loop does not depend on the occupant list staying unchanged while damage is
      // dealt.
      const std::vector<std::optional<ObjectRow>> crew = sim.control_objects[r].occupants;
      for (const auto& occupant : crew) {
        if (occupant) damage::damage_soldier(sim, *occupant, sub.suffocation_damage * e, damage::CAUSE_SUBMARINE);
      }
    }
  }
}

}  // namespace entry
