// The supply phase of the tick: the level's fixed depots are made once, carried depots follow their carriers, and
// every depot pulses twice a second while the round runs, re-arming, healing and repairing its side within its
// radius. A depot whose carrier is removed, or whose projectile no longer flies, skips the tick. Nobody destroyed
// is served or charged, so corpses and wrecks lying in reach never drain a pool.
#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "base/numbers.h"
#include "sim/create/object_factory.h"
#include "sim/level.h"
#include "sim/sim.h"
#include "sim/supply.h"
#include "weapons/supply_ops.h"
#include "weapons/damage.h"

namespace supply {
namespace {

using sim::ControlObject;
using sim::ObjectRow;
using sim::SupplyDepot;
using sim::SupplyEvent;
using sim::SupplyEventKind;
using sim::Vec3;

// The gap must be strictly longer: a depot that last pulsed at 10.0 s does not pulse at 10.5 s,
// but at the first tick after it.
inline constexpr float PULSE_PERIOD_S = 0.5f;

// Each run of three matrix elements is one axis of the carrier in world space, so an offset of (0,
// 0, 2) lands two units along elements 6, 7, 8 from `position`.
Vec3 carried(const sim::Mat3& rotation, Vec3 offset, Vec3 position) {
  return Vec3{rotation[0] * offset.x + rotation[3] * offset.y + rotation[6] * offset.z + position.x,
              rotation[1] * offset.x + rotation[4] * offset.y + rotation[7] * offset.z + position.y,
              rotation[2] * offset.x + rotation[5] * offset.y + rotation[8] * offset.z + position.z};
}

void build_fixed_depots(sim::Sim& sim) {
  // Set before the search, so a level without usable sites is not searched again every tick.
  sim.depots_built = true;
  for (const create::DepotSite& site : create::static_depot_sites(sim.level)) {
    const con::Template* t = sim.level.registry.find("objecttemplate", site.template_name);
    if (!t) continue;
    const std::optional<DepotTemplate> depot = read_depot(*t);
    if (!depot) continue;
    // Taken from the current list size, so it changes with each depot added, and depots already in
    // the list count too.
    const float phase = start_phase(sim.supply_depots.size());
    sim.supply_depots.push_back(depot_step(*depot, std::nullopt, Vec3{}, site.position, phase));
  }
}

// Moves a carried depot with its carrier; false when the depot skips this tick.
bool follow_carrier(sim::Sim& sim, SupplyDepot& d) {
  // A fixed depot keeps the position it was built with.
  if (!d.carrier) return true;
  if (const ObjectRow* row = std::get_if<ObjectRow>(&*d.carrier)) {
    // The row may have left the table, so this test must come before any indexing.
    if (!sim.control_objects.contains(*row)) return false;
    const ControlObject& c = sim.control_objects[*row];
    if (c.removed) return false;
    d.world_position = carried(c.mover.body.orientation, d.offset, c.mover.body.position);
    return true;
  }
  const sim::ProjectileRow p = std::get<sim::ProjectileRow>(*d.carrier);
  if (!sim.projectiles.contains(p) || sim.projectiles[p].state != sim::ProjectileState::Flying) return false;
  d.world_position = carried(sim.projectiles[p].rotation, d.offset, sim.projectiles[p].position);
  return true;
}

bool in_reach(const SupplyDepot& d, Vec3 position) {
  const Vec3 delta = position - d.world_position;
  // Compares squares, which needs no root. The edge counts as in reach: with radius 5, a distance
  // of exactly 5 passes as 25 <= 25.
  return base::dot(delta, delta) <= d.settings->radius * d.settings->radius;
}

// An object without armour never counts as destroyed.
bool destroyed(const ControlObject& o) { return o.armour && o.armour->destroyed; }

// What the depot's pool pays towards healing a soldier `deficit` hit points below his maximum.
float pay_heal(SupplyDepot& d, float deficit) {
  const float h = d.heal_amount;
  // -1 marks a pool that never runs down, so nothing is charged.
  if (d.heal_pool == -1) return h;
  const auto pool = static_cast<float>(d.heal_pool);
  if (h >= pool) {
    // Only what the soldier lacks is charged, though the whole pool is offered. With a heal amount
    // of 5, a pool of 3 and a deficit of 2, it returns 3 and leaves 1 in the pool.
    d.heal_pool -= base::round_even_saturate<int32_t>(std::min(pool, deficit));
    return pool;
  }
  d.heal_pool -= base::round_even_saturate<int32_t>(std::min(h, deficit));
  return h;
}

// Raises the armour's hit points by `amount`, up to its full hit points; the gain.
float give_hit_points(sim::Armour& a, float amount) {
  const float h = a.hit_points;
  const float c = a.max_hit_points;
  // The cap applies only to a non-negative amount and a maximum that is a number. With 90 points,
  // a maximum of 100 and an amount of 20, the result is 100 and the gain 10.
  float n = amount >= 0 && !std::isnan(c) && c <= h + amount ? c : h + amount;
  if (n <= damage::DESTROYED_AT) n = 0;
  a.hit_points = n;
  if (n <= damage::DESTROYED_AT) {
    a.destroyed = true;
    a.critical = true;
  } else {
    // Judged from both the old and the new hit points, so `h` must be read before the armour is
    // written.
    a.critical = damage::condition(h, n, a.values.criticaldamage, a.critical).critical;
  }
  // Can be zero or negative; the callers log only a positive gain.
  return n - h;
}

void log_rounds(sim::Sim& sim, size_t depot, ObjectRow row, uint64_t slot, uint32_t n) {
  // A full weapon or a dry pool leaves no event in the log.
  if (n == 0) return;
  sim.supply_log.push_back(SupplyEvent{.kind = SupplyEventKind::Rearm,
                                       .rounds = base::saturate_cast<int32_t>(static_cast<double>(n)),
                                       .weapon = slot, .tick = sim.tick, .depot = depot, .row = row});
}

void rearm(sim::Sim& sim, size_t index, ObjectRow row, firearms::WeaponState& weapon, uint64_t slot) {
  if (!weapon.tmpl) return;
  const uint32_t n = refill_weapons(sim.supply_depots[index], weapon.tmpl->ammo_type, weapon);
  log_rounds(sim, index, row, slot, n);
}

void serve_soldiers(sim::Sim& sim, size_t index) {
  // Walks the players, not the objects, so a soldier that no player in play owns is not served.
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const sim::Player& p = sim.players[sim::PlayerRow(r)];
    if (!p.in_play || !p.soldier || !sim.control_objects.contains(*p.soldier)) continue;
    const ObjectRow row = *p.soldier;
    ControlObject& s = sim.control_objects[row];
    if (s.removed || !s.soldier_anim || destroyed(s)) continue;
    SupplyDepot& d = sim.supply_depots[index];
    if (s.in_vehicle) {
      const ObjectRow* carrier = d.carrier ? std::get_if<ObjectRow>(&*d.carrier) : nullptr;
      // Someone inside a vehicle is served only by a depot that this same vehicle carries, however
      // near another one stands.
      if (!carrier || *carrier != *s.in_vehicle) continue;
    }
    // A depot of `Side::None` serves both sides.
    if (d.team != sim::Side::None && d.team != p.team) continue;
    if (!in_reach(d, s.mover.body.position)) continue;
    // Set by `depot_tick` when some ammunition entry got a positive allowance in this pulse.
    if (d.refilled) {
      sim::SoldierAnim& anim = *s.soldier_anim;
      uint64_t slot = 0;
      // The held weapon draws first and is slot 0. The allowance holds per weapon but the pool is
      // shared: with a pool of 30 and an allowance of 20, it can take 20 and leave 10 for the next
      // weapon of that type.
      if (anim.active_weapon) rearm(sim, index, row, *anim.active_weapon, slot++);
      for (firearms::WeaponState& w : anim.carried_weapons) rearm(sim, index, row, w, slot++);
    }
    if (d.settings->heal_strength > 0 && s.armour) {
      // At full health the deficit is 0, so the pool is not charged, the gain is 0 and nothing is
      // logged.
      const float paid = pay_heal(d, s.armour->max_hit_points - s.armour->hit_points);
      const float gain = give_hit_points(*s.armour, paid);
      if (gain > 0) {
        sim.supply_log.push_back(SupplyEvent{.kind = SupplyEventKind::Heal, .hit_points = gain, .tick = sim.tick,
                                             .depot = index, .row = row});
      }
    }
  }
}

void serve_vehicles(sim::Sim& sim, size_t index) {
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ObjectRow row(r);
    ControlObject& v = sim.control_objects[row];
    // Soldiers are objects too, and are left to `serve_soldiers`.
    if (v.removed || v.in_vehicle || v.soldier_anim || destroyed(v)) continue;
    SupplyDepot& d = sim.supply_depots[index];
    if (d.team != sim::Side::None && d.team != v.team) continue;
    if (!in_reach(d, v.mover.body.position)) continue;
    if (d.refilled) {
      for (uint64_t w = 0; w < v.mounted_weapons.size(); ++w) rearm(sim, index, row, v.mounted_weapons[w].weapon, w);
    }
    // A spawned vehicle whose abandonment countdown stands at 0 is still re-armed above, but no
    // longer repaired.
    const bool lost = v.spawner_link && v.lost_countdown == 0;
    if (d.settings->vehicle_types.empty() || !v.armour || lost) continue;
    // The query charges the pool at once, so every reason to refuse the vehicle has to be tested
    // before it.
    const std::optional<float> repair =
        depot_query(d, v.template_name, v.armour->hit_points, v.armour->max_hit_points);
    if (!repair) continue;
    const float gain = give_hit_points(*v.armour, *repair);
    if (gain > 0) {
      sim.supply_log.push_back(SupplyEvent{.kind = SupplyEventKind::Repair, .hit_points = gain, .tick = sim.tick,
                                           .depot = index, .row = row});
    }
  }
}

}  // namespace

void step(sim::Sim& sim) {
  if (!sim.depots_built) build_fixed_depots(sim);
  // Held at 0 while no round runs, so the clock the pulses are measured against stands still.
  const float now = sim.round_running ? static_cast<float>(sim.time - sim.dt) : 0.0f;
  for (size_t i = 0; i < sim.supply_depots.size(); ++i) {
    SupplyDepot& d = sim.supply_depots[i];
    // Following comes before the pulse test, so a carried depot's position stays current in ticks
    // without a pulse.
    if (d.gone || !d.settings || !follow_carrier(sim, d)) continue;
    if (!(now - d.last_pulse > PULSE_PERIOD_S)) continue;
    const float elapsed = now - d.last_pulse;
    // Set to the present time rather than moved on by one period; a late pulse is made up through
    // `elapsed`. It is also set for a destroyed carrier, whose depot therefore regrows nothing for
    // that time.
    d.last_pulse = now;
    if (d.carrier) {
      if (const ObjectRow* row = std::get_if<ObjectRow>(&*d.carrier)) {
        // The row can be indexed directly because `follow_carrier` has just checked it.
        if (destroyed(sim.control_objects[*row])) continue;
      }
    }
    // Must run before serving, which uses the allowances, the `refilled` flag and the heal amount
    // it sets.
    depot_tick(d, elapsed);
    // Soldiers come before vehicles, so they draw first on the ammunition pools both share.
    if (d.settings->works_on_soldiers) serve_soldiers(sim, i);
    if (sim.supply_depots[i].settings->works_on_vehicles) serve_vehicles(sim, i);
  }
}

}  // namespace supply
