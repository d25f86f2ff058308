// Supply depots in the tick: the level's fixed depots are made once, carried depots follow their carriers, and
// every depot pulses twice a second while the round runs, healing the soldiers of its side within its radius from
// its pool. A depot whose carrier is removed, or whose projectile no longer flies, skips the tick.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>

#include "base/numbers.h"
#include "sim/create/object_factory.h"
#include "sim/level.h"
#include "sim/supply.h"
#include "sim/tick/tick.h"

namespace sim {
namespace {

// Runs the depots' part of a tick through depot_phase. The first call builds the fixed depots;
// each call then goes through the Sim's depot list, moves carried depots, and lets those whose
// period has passed pulse. A pulse first runs the depot's own step and then heals soldiers, who
// draw in player order on one shared pool. The clock used is the time at the start of the tick.
inline constexpr float PULSE_PERIOD_S = 0.5f;

// The rotation is stored by columns, so each offset component scales one column: an offset of (0,
// 0, 2) lands two metres along the carrier's local z axis.
Vec3 carried(const Mat3& rotation, Vec3 offset, Vec3 position) {
  return Vec3{rotation[0] * offset.x + rotation[3] * offset.y + rotation[6] * offset.z + position.x,
              rotation[1] * offset.x + rotation[4] * offset.y + rotation[7] * offset.z + position.y,
              rotation[2] * offset.x + rotation[5] * offset.y + rotation[8] * offset.z + position.z};
}

void build_fixed_depots(Sim& sim) {
  // Set before the loop, so the sites are read only once even if none of them yields a depot.
  sim.depots_built = true;
  for (const create::DepotSite& site : create::static_depot_sites(sim.level)) {
    const con::Template* t = sim.level.registry.find("objecttemplate", site.template_name);
    if (!t) continue;
    const std::optional<supply::DepotTemplate> depot = supply::read_depot(*t);
    if (!depot) continue;
    // The list size before the append serves as the running number, so a skipped site uses up no
    // phase.
    const float phase = supply::start_phase(sim.supply_depots.size());
    sim.supply_depots.push_back(supply::depot_step(*depot, std::nullopt, Vec3{}, site.position, phase));
  }
}

// Moves a carried depot with its carrier; false when the depot skips this tick.
bool follow_carrier(Sim& sim, SupplyDepot& d) {
  if (!d.carrier) return true;
  if (const ObjectRow* row = std::get_if<ObjectRow>(&*d.carrier)) {
    const ControlObject& c = sim.control_objects[*row];
    if (c.removed) return false;
    d.world_position = carried(c.mover.body.orientation, d.offset, c.mover.body.position);
    return true;
  }
  const ProjectileRow p = std::get<ProjectileRow>(*d.carrier);
  if (!sim.projectiles.contains(p) || sim.projectiles[p].state != ProjectileState::Live) return false;
  d.world_position = carried(sim.projectiles[p].rotation, d.offset, sim.projectiles[p].position);
  return true;
}

// What the depot's pool pays towards healing a soldier `deficit` hit points below his maximum.
float pay_heal(SupplyDepot& d, float deficit) {
  // The return value is an offer that the caller caps at the soldier's maximum, while the pool is
  // charged only for what he lacks. With an amount of 10, a pool of 30 and a deficit of 4, this
  // returns 10 and leaves 26. With a pool of 3 and a deficit of 20, it returns 3 and leaves 0.
  const float h = d.heal_amount;
  if (d.heal_pool < 0) return h;
  const auto pool = static_cast<float>(d.heal_pool);
  if (h >= pool) {
    d.heal_pool -= base::round_even_saturate<int32_t>(std::min(pool, deficit));
    return pool;
  }
  d.heal_pool -= base::round_even_saturate<int32_t>(std::min(h, deficit));
  return h;
}

void heal_soldiers(Sim& sim, size_t index) {
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const Player& p = sim.players[PlayerRow(r)];
    if (!p.in_play || !p.soldier || !sim.control_objects.contains(*p.soldier)) continue;
    const ObjectRow row = *p.soldier;
    const ControlObject& s = sim.control_objects[row];
    if (s.removed || !s.soldier_anim) continue;
    SupplyDepot& d = sim.supply_depots[index];
    // A seated soldier is served only by a depot that his own vehicle carries; fixed depots and
    // those of other carriers pass him by.
    if (s.in_vehicle) {
      const ObjectRow* carrier = d.carrier ? std::get_if<ObjectRow>(&*d.carrier) : nullptr;
      if (!carrier || *carrier != *s.in_vehicle) continue;
    }
    if (d.team != Side::None && d.team != p.team) continue;
    const Vec3 delta = s.mover.body.position - d.world_position;
    // Squared lengths avoid a square root, and a soldier exactly at the radius is still in reach.
    if (dot(delta, delta) > d.settings->radius * d.settings->radius) continue;
    if (!(d.settings->heal_strength > 0) || !s.armour || s.armour->destroyed) continue;
    // The deficit has to be taken before the hit points change, or the pool would be charged the
    // wrong amount.
    const float heal = pay_heal(d, s.armour->max_hit_points - s.armour->hit_points);
    Armour& a = *sim.control_objects[row].armour;
    const float before = a.hit_points;
    a.hit_points = std::min(a.max_hit_points, a.hit_points + heal);
    if (a.hit_points <= 0.001f) a.destroyed = true;
    if (a.hit_points > before) {
      sim.supply_log.push_back(SupplyEvent{.kind = SupplyEventKind::Heal, .hit_points = a.hit_points - before,
                                           .tick = sim.tick, .depot = index, .row = row});
    }
  }
}

}  // namespace

void depot_phase(Sim& sim) {
  if (!sim.depots_built) build_fixed_depots(sim);
  // Outside a running round the clock reads 0, which cannot exceed a start phase by a whole
  // period, so new depots keep following their carriers but do not pulse.
  const float now = sim.round_running ? static_cast<float>(sim.time - sim.dt) : 0.0f;
  for (size_t i = 0; i < sim.supply_depots.size(); ++i) {
    SupplyDepot& d = sim.supply_depots[i];
    if (d.gone || !follow_carrier(sim, d)) continue;
    if (!(now - d.last_pulse > PULSE_PERIOD_S)) continue;
    const float elapsed = now - d.last_pulse;
    // Stored before the check for a wrecked carrier, so a pulse lost to a wreck is not made up
    // later through a longer elapsed time.
    d.last_pulse = now;
    if (d.carrier) {
      if (const ObjectRow* row = std::get_if<ObjectRow>(&*d.carrier)) {
        const ControlObject& c = sim.control_objects[*row];
        if (c.armour && c.armour->destroyed) continue;
      }
    }
    // Must come before heal_soldiers, because this step sets the heal_amount that pay_heal hands
    // out. It gets the real elapsed time, which overshoots the period: with a last pulse at 10.0,
    // a clock of 10.5 does nothing and 10.52 passes 0.52.
    supply::depot_tick(d, elapsed);
    if (d.settings && d.settings->works_on_soldiers) heal_soldiers(sim, i);
  }
}

}  // namespace sim
