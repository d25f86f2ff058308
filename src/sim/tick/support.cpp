// The soldiers' support actions and the object requests of a tick: medics heal the first wounded soldier near
// them (else themselves), engineers repair the nearest damaged vehicle of their side in reach, detonators set off
// their placed explosive packs; the queued object and projectile requests of every row become objects and
// projectiles, each logged; placed charges whose owner is gone are dropped 30 s later.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "sim/create/template_readers.h"
#include "sim/damage.h"
#include "sim/entry/entry.h"
#include "sim/level.h"
#include "sim/projectile_step.h"
#include "sim/tick/tick.h"

namespace sim {
namespace {

// Carries out what soldiers and other rows asked for during a tick, through two entry points.
// support_actions acts on the soldiers' flags in three full passes, so all healing precedes all
// repairs, and all repairs precede the detonations. object_requests empties the request queues
// into local lists, makes the objects and then the shots, logs the results and finally drops
// charges whose owner is long gone. Healing and repair both go through the damage routine with a
// negative amount.
inline constexpr uint8_t CAUSE_MEDIC = 10;
inline constexpr uint8_t CAUSE_ENGINEER = 11;
inline constexpr double OWNER_GONE_KEEP_S = 30.0;  // placed charges outlive their owner this long

// A row without armour counts as neither dead nor wounded, so nothing here heals it or treats it
// as destroyed.
bool is_dead(const ControlObject& o) { return o.armour && o.armour->destroyed; }
bool wounded(const ControlObject& o) {
  return o.armour && !o.armour->destroyed && o.armour->hit_points < o.armour->max_hit_points;
}

float distance2(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  return dot(d, d);
}

// Treats at most one patient per call: the first match in row order, which need not be the
// nearest. The medic's own wounds are tended only when nobody else qualifies, and with a separate
// amount.
void medic(Sim& sim, ObjectRow row) {
  const ControlObject& m = sim.control_objects[row];
  const float radius = m.soldier_anim->heal_radius;
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (r == row.value || !o.soldier_anim || o.removed || o.in_vehicle || !wounded(o)) continue;
    // The comparison is strict, so a heal radius of 0 reaches nobody and leaves only self-healing.
    if (!(distance2(o.mover.body.position, m.mover.body.position) < radius * radius)) continue;
    damage::damage_soldier(sim, ObjectRow(r), -m.soldier_anim->heal_amount, CAUSE_MEDIC);
    return;
  }
  if (wounded(m)) damage::damage_soldier(sim, row, -m.soldier_anim->self_heal_amount, CAUSE_MEDIC);
}

void engineer(Sim& sim, ObjectRow row) {
  const ControlObject& e = sim.control_objects[row];
  std::optional<ObjectRow> best;
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& o = sim.control_objects[ObjectRow(r)];
    // Rows with soldier_anim are soldiers and belong to the medic; what is left are vehicles and
    // other objects with armour.
    if (r == row.value || o.soldier_anim || o.removed || o.in_vehicle || !wounded(o)) continue;
    if (o.team != Side::None && o.team != e.team) continue;
    // A ship at or below its critical damage is past an engineer's help: it is sinking.
    if (o.armour->hit_points <= o.armour->values.criticaldamage &&
        create::vehicle_category(sim.level.registry, o.template_name) == create::VehicleCategory::Sea) {
      continue;
    }
    // The target's own radius widens the reach, so large vehicles can be repaired from beside the
    // hull: a radius of 5 and a repair reach of 2 allow 7 metres between centres.
    const float reach = o.mover.radius + e.soldier_anim->repair_reach;
    if (distance2(o.mover.body.position, e.mover.body.position) > reach * reach) continue;
    if (!best) {
      best = ObjectRow(r);
      continue;
    }
    const ControlObject& b = sim.control_objects[*best];
    const bool strictly_nearer = distance2(o.mover.body.position, e.mover.body.position) <
                                 distance2(b.mover.body.position, e.mover.body.position);
    // A later candidate must be nearer and also no larger than the current best. If a vehicle of
    // radius 3 at 4 metres is found first, one of radius 5 at 3 metres does not replace it, so the
    // outcome can depend on row order.
    if (strictly_nearer && o.mover.radius <= b.mover.radius) {
      best = ObjectRow(r);
    }
  }
  if (!best) return;
  damage::damage_soldier(sim, *best, -e.soldier_anim->repair_amount, CAUSE_ENGINEER);
  // Read after the repair, so the progress below includes the points just given.
  const Armour& a = *sim.control_objects[*best].armour;
  const float critical = a.values.criticaldamage;
  const float span = a.max_hit_points - critical;
  // Progress runs from 0 at critical damage to 1 at full hit points: with a maximum of 100, a
  // critical value of 20 and 60 points left it is 40 / 80 = 0.5. Below critical it is negative,
  // and a zero span gives 0 instead of a division by zero.
  sim.control_objects[row].soldier_anim->repair_progress = span != 0 ? (a.hit_points - critical) / span : 0.0f;
}

void detonate(Sim& sim, ProjectileRow p) {
  if (!sim.projectiles.contains(p) || sim.projectiles[p].state != ProjectileState::Flying) return;
  // The state changes before the explosion, so another call for the same charge stops at the check
  // above and it cannot go off twice.
  sim.projectiles[p].state = ProjectileState::Detonated;
  projectile::explode(sim, p);
}

void detonator(Sim& sim, ObjectRow row) {
  for (size_t i = 0; i < sim.explosives.size(); ++i) {
    if (sim.explosives[i].owner != row || !base::ascii_iequals(sim.explosives[i].firearm, "expPack")) continue;
    // Works on a copy, because explode receives the whole Sim and the loop must not depend on the
    // stored list staying unchanged meanwhile.
    const std::vector<ProjectileRow> charges = sim.explosives[i].projectiles;
    for (ProjectileRow p : charges) detonate(sim, p);
  }
}

std::optional<ProjectileRow> spawn_projectile(Sim& sim, std::string_view name, const firearms::Shot& shot) {
  // A filled hook replaces the built-in spawn completely; when it returns none, there is no second
  // attempt.
  if (sim.hooks.spawn_projectile) return sim.hooks.spawn_projectile(sim, name, shot);
  return projectile::spawn(sim, name, shot.frame, shot.position, shot.velocity, shot.spin);
}

void drop_charges_of_gone_owners(Sim& sim) {
  for (PlacedCharge& c : sim.explosives) {
    const bool gone = !sim.control_objects.contains(c.owner) || sim.control_objects[c.owner].removed ||
                      is_dead(sim.control_objects[c.owner]);
    // Only the first tick without a living owner is recorded; stamping it again each tick would
    // keep the countdown from ever ending.
    if (gone && !c.owner_gone_at) c.owner_gone_at = sim.time;
  }
  std::vector<PlacedCharge> all = std::exchange(sim.explosives, {});
  for (PlacedCharge& c : all) {
    // An owner lost at 100.0 s keeps the charges through 129.9 s and loses them at 130.0 s.
    if (!c.owner_gone_at || sim.time - *c.owner_gone_at < OWNER_GONE_KEEP_S) {
      sim.explosives.push_back(std::move(c));
      continue;
    }
    for (ProjectileRow p : c.projectiles) {
      // Dropped charges are withdrawn without exploding, and those already detonated keep their
      // state.
      if (sim.projectiles.contains(p) && sim.projectiles[p].state == ProjectileState::Flying) {
        sim.projectiles[p].state = ProjectileState::Withdrawn;
      }
    }
  }
}

}  // namespace

void support_actions(Sim& sim) {
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (o.soldier_anim && o.soldier_anim->healing) medic(sim, ObjectRow(r));
  }
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (o.soldier_anim && o.soldier_anim->repairing) engineer(sim, ObjectRow(r));
  }
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (o.soldier_anim && o.soldier_anim->detonating) detonator(sim, ObjectRow(r));
  }
}

void object_requests(Sim& sim) {
  // Requests are gathered first and served afterwards, since serving them can create objects while
  // the rows are still being walked. Each exchange leaves the row's queue empty, so a request is
  // served once.
  std::vector<std::pair<ObjectRow, ProjectileRequest>> shots;
  std::vector<std::pair<ObjectRow, ObjectRequest>> objects;
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (o.soldier_anim) {
      for (ProjectileRequest& q : std::exchange(o.soldier_anim->projectile_requests, {})) {
        shots.emplace_back(ObjectRow(r), std::move(q));
      }
    }
    for (ObjectRequest& q : std::exchange(o.object_requests, {})) objects.emplace_back(ObjectRow(r), std::move(q));
  }
  for (const auto& [row, q] : objects) {
    std::optional<ProjectileRow> made;
    const con::Template* t = sim.level.registry.find("objecttemplate", q.template_name);
    if (t && base::ascii_iequals(t->kind, "PlayerControlObject")) {
      // This branch leaves `made` empty, so the log entry for a vehicle names no projectile.
      entry::eject_to_vehicle(sim, row, q.seat, q.template_name, q.shot.position, q.shot.frame);
    } else if ((made = spawn_projectile(sim, q.template_name, q.shot))) {
      // Here the requesting row becomes owner in every case, whereas shots further down get an
      // owner only if a player controls the soldier.
      sim.projectiles[*made].owner = row;
    }
    sim.spawn_log.entries.push_back(
        SpawnLogEntry{.tick = sim.tick, .source = row, .template_name = q.template_name, .shot = q.shot, .projectile = made});
  }
  for (const auto& [row, q] : shots) {
    // A shot without a template name is dropped without a log entry; one whose spawn fails is
    // still logged, with no projectile.
    if (q.template_name.empty()) continue;
    const std::optional<ProjectileRow> made = spawn_projectile(sim, q.template_name, q.shot);
    if (made) {
      const ControlObject& o = sim.control_objects[row];
      const bool played = o.soldier_anim && o.soldier_anim->player_controlled;
      if (played) sim.projectiles[*made].owner = row;
      // Shots are made after the projectile phase of the tick; they take their first step now.
      projectile::advance(sim.projectiles[*made], projectile::hit_world(sim), static_cast<float>(sim.dt),
                          projectile::GRAVITY);
    }
    sim.spawn_log.entries.push_back(
        SpawnLogEntry{.tick = sim.tick, .source = row, .template_name = q.template_name, .shot = q.shot, .projectile = made});
  }
  drop_charges_of_gone_owners(sim);
}

}  // namespace sim
