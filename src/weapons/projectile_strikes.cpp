// A soldier's strike (a scout's artillery designation): the shell of his last strike, still in the air, goes off;
// a new one starts from the shot, and when his aim meets a surface within 10 km the shell is put 30 m above him,
// turned towards that point and told where it is meant to land. The radio tells his side that support is coming.
#include "weapons/projectile_strikes.h"

#include "sim/geometry.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/sim.h"
#include "weapons/projectile_hits.h"
#include "weapons/projectile_step.h"

namespace projectile {

namespace {

firearms::WeaponState* held(sim::Sim& sim, sim::ObjectRow soldier) {
  sim::ControlObject& o = sim.control_objects[soldier];
  if (!o.soldier_anim || !o.soldier_anim->active_weapon) return nullptr;
  return &*o.soldier_anim->active_weapon;
}

void announce(sim::Sim& sim, sim::ObjectRow soldier) {
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const sim::Player& player = sim.players[sim::PlayerRow(r)];
    if (!sim::active(player) || player.soldier != soldier) continue;
    const sim::ControlObject& o = sim.control_objects[soldier];
    sim.radio_log.entries.push_back(sim::RadioEntry{
        .sender = soldier,
        .message = {.name = std::string(ARTILLERY_MESSAGE), .number = ARTILLERY_NUMBER, .scope = sim::RadioScope::Team},
        .tick = sim.tick,
        .player = sim::PlayerRow(r),
        .team = o.team,
        .position = o.mover.body.position});
    return;
  }
}

}  // namespace

std::optional<sim::ProjectileRow> resolve_strike(sim::Sim& sim, sim::ObjectRow soldier, const firearms::Shot& shot) {
  firearms::WeaponState* weapon = held(sim, soldier);
  if (!weapon || !weapon->tmpl) return std::nullopt;
  if (const std::optional<sim::ProjectileRef> last = weapon->strike_projectile) {
    // Only his own mark goes off: once it has ended its row may hold someone's mine or shell by now.
    sim::Projectile* mark = find(sim, *last);
    if (mark && mark->state == sim::ProjectileState::Flying) {
      mark->state = sim::ProjectileState::Detonated;
      explode(sim, last->row);
    }
    weapon = held(sim, soldier);
    if (weapon) weapon->strike_projectile.reset();
  }
  const sim::SharedName name = weapon ? weapon->tmpl->projectile_template : sim::SharedName();
  const std::optional<sim::ProjectileRow> made = spawn(sim, name, shot.frame, shot.position, {}, shot.spin);
  if (!made) return std::nullopt;
  if ((weapon = held(sim, soldier))) weapon->strike_projectile = reference(sim, *made);
  sim.projectiles[*made].owner = soldier;
  const sim::Vec3 forward{shot.frame[6], shot.frame[7], shot.frame[8]};
  const std::shared_ptr<const std::vector<sim::Obstacle>> statics = sim::static_obstacles(sim.level);
  const std::optional<sim::Vec3> target =
      surface_point(&sim.level.world, statics ? std::span<const sim::Obstacle>(*statics) : std::span<const sim::Obstacle>{},
                    sim.projectile_shapes, sim.control_objects, shot.position, forward * STRIKE_REACH_M, soldier,
                    sim.projectile_object_hits);
  if (!target) return made;
  const sim::Vec3 off = *target - shot.position;
  if (!(dot(off, off) < STRIKE_REACH_M * STRIKE_REACH_M)) return made;
  sim::Projectile& p = sim.projectiles[*made];
  p.position = shot.position + sim::Vec3{0, STRIKE_HEIGHT_M, 0};
  p.rotation = sim::aim_basis(p.position, *target, sim::Vec3{0, 1, 0});
  p.placement = sim::Placement{.soldier = soldier, .point = *target, .team = sim.control_objects[soldier].team};
  announce(sim, soldier);
  return made;
}

}  // namespace projectile
