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
#include "game/entry/entry.h"
#include "game/tick/tick.h"
#include "sim/create/template_readers.h"
#include "sim/firearms/weapon_state.h"
#include "sim/level.h"
#include "weapons/damage.h"
#include "weapons/projectile_step.h"
#include "weapons/projectile_strikes.h"

namespace sim {
namespace {

inline constexpr uint8_t CAUSE_MEDIC = 10;
inline constexpr uint8_t CAUSE_ENGINEER = 11;
inline constexpr double OWNER_GONE_KEEP_S = 30.0;  // placed charges outlive their owner this long
inline constexpr uint32_t PICK_UP_STATE_FLAG = 0x20;  // the lower-body states in which charges are picked up
inline constexpr std::string_view EXPPACK_PROJECTILE = "ExpPackProjectile";
inline constexpr std::string_view LANDMINE_PROJECTILE = "LandmineProjectile";
inline constexpr int32_t AMMO_EXPPACK = 4;   // the ammunition codes of the weapons that place them
inline constexpr int32_t AMMO_LANDMINE = 5;

bool is_dead(const ControlObject& o) { return o.armour && o.armour->destroyed; }

// The weapons whose charges are kept in rings.
bool placed_kind(std::string_view firearm) {
  return base::ascii_iequals(firearm, "landmine") || base::ascii_iequals(firearm, "exppack");
}
bool wounded(const ControlObject& o) {
  return o.armour && !o.armour->destroyed && o.armour->hit_points < o.armour->max_hit_points;
}

float distance2(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  return dot(d, d);
}

void medic(Sim& sim, ObjectRow row) {
  const ControlObject& m = sim.control_objects[row];
  const float radius = m.soldier_anim->heal_radius;
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (r == row.value || !o.soldier_anim || o.removed || o.in_vehicle || !wounded(o)) continue;
    if (!(distance2(o.mover.body.position, m.mover.body.position) < radius * radius)) continue;
    damage::damage_soldier(sim, ObjectRow(r), -m.soldier_anim->heal_amount, CAUSE_MEDIC);
    return;
  }
  if (wounded(m)) damage::damage_soldier(sim, row, -m.soldier_anim->self_heal_amount, CAUSE_MEDIC);
}

// The weapon of the soldier's kit (the one in his hands, then the carried ones) that fires `projectile` with this
// ammunition code.
firearms::WeaponState* weapon_for(SoldierAnim& s, int32_t ammo, std::string_view projectile) {
  const auto fits = [&](const firearms::WeaponState& w) {
    return w.tmpl && w.tmpl->ammo_type == ammo && base::ascii_iequals(w.tmpl->projectile_template, projectile);
  };
  if (s.active_weapon && fits(*s.active_weapon)) return &*s.active_weapon;
  for (firearms::WeaponState& w : s.carried_weapons) {
    if (fits(w)) return &w;
  }
  return nullptr;
}

bool crouching(const SoldierAnim& s) {
  if (!s.machine || !s.lower.state || s.lower.state->value >= s.machine->states.size()) return false;
  return (s.machine->states[static_cast<size_t>(s.lower.state->value)].flags & PICK_UP_STATE_FLAG) != 0;
}

// A crouching engineer takes back the first placed charge in his reach: his weapon for it gets the round back and
// the charge leaves play without effect.
bool pick_up(Sim& sim, ObjectRow row) {
  if (!crouching(*sim.control_objects[row].soldier_anim)) return false;
  const Vec3 at = sim.control_objects[row].mover.body.position;
  const float reach = sim.control_objects[row].soldier_anim->pickup_reach;
  for (uint64_t r = 0; r < sim.projectiles.size(); ++r) {
    Projectile& p = sim.projectiles[ProjectileRow(r)];
    if (p.state != ProjectileState::Flying) continue;
    const std::string& name = p.projectile_template->name;
    const bool pack = base::ascii_iequals(name, EXPPACK_PROJECTILE);
    if (!pack && !base::ascii_iequals(name, LANDMINE_PROJECTILE)) continue;
    const float limit = p.projectile_template->radius + reach;
    if (distance2(p.position, at) > limit * limit) continue;
    SoldierAnim& s = *sim.control_objects[row].soldier_anim;
    if (firearms::WeaponState* w = weapon_for(s, pack ? AMMO_EXPPACK : AMMO_LANDMINE, name)) firearms::refill(*w, 1);
    p.state = ProjectileState::Withdrawn;
    return true;
  }
  return false;
}

void engineer(Sim& sim, ObjectRow row) {
  if (pick_up(sim, row)) return;
  const ControlObject& e = sim.control_objects[row];
  std::optional<ObjectRow> best;
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (r == row.value || o.soldier_anim || o.removed || o.in_vehicle || !wounded(o)) continue;
    if (o.team != Side::None && o.team != e.team) continue;
    // A ship at or below its critical damage is past an engineer's help: it is sinking.
    if (o.armour->hit_points <= o.armour->values.criticaldamage &&
        create::vehicle_category(sim.level.registry, o.template_name) == create::VehicleCategory::Sea) {
      continue;
    }
    const float reach = o.mover.radius + e.soldier_anim->repair_reach;
    if (distance2(o.mover.body.position, e.mover.body.position) > reach * reach) continue;
    if (!best) {
      best = ObjectRow(r);
      continue;
    }
    const ControlObject& b = sim.control_objects[*best];
    const bool strictly_nearer = distance2(o.mover.body.position, e.mover.body.position) <
                                 distance2(b.mover.body.position, e.mover.body.position);
    if (strictly_nearer && o.mover.radius <= b.mover.radius) {
      best = ObjectRow(r);
    }
  }
  if (!best) return;
  damage::damage_soldier(sim, *best, -e.soldier_anim->repair_amount, CAUSE_ENGINEER);
  const Armour& a = *sim.control_objects[*best].armour;
  const float critical = a.values.criticaldamage;
  const float span = a.max_hit_points - critical;
  sim.control_objects[row].soldier_anim->repair_progress = span != 0 ? (a.hit_points - critical) / span : 0.0f;
}

void detonate(Sim& sim, ProjectileRow p) {
  if (!sim.projectiles.contains(p) || sim.projectiles[p].state != ProjectileState::Flying) return;
  sim.projectiles[p].state = ProjectileState::Detonated;
  projectile::explode(sim, p);
}

void detonator(Sim& sim, ObjectRow row) {
  for (size_t i = 0; i < sim.explosives.size(); ++i) {
    if (sim.explosives[i].owner != row || !base::ascii_iequals(sim.explosives[i].firearm, "expPack")) continue;
    // By index, read anew each time: a blast changes no ring, but the list is not held across one.
    for (size_t k = 0; k < sim.explosives[i].projectiles.size(); ++k) detonate(sim, sim.explosives[i].projectiles[k]);
  }
}

std::optional<ProjectileRow> spawn_projectile(Sim& sim, std::string_view name, const firearms::Shot& shot) {
  return projectile::spawn(sim, name, shot.frame, shot.position, shot.velocity, shot.spin);
}

// A charge placed with a mine or explosive pack joins the soldier's ring for that weapon; once the ring holds its
// limit (2 x the magazine size + 1), each new charge takes the oldest one's place and the oldest leaves play.
void place_charge(Sim& sim, ObjectRow row, ProjectileRow made) {
  const ControlObject& o = sim.control_objects[row];
  if (!o.soldier_anim || !o.soldier_anim->active_weapon || !o.soldier_anim->active_weapon->tmpl) return;
  const firearms::FirearmTemplate& weapon = *o.soldier_anim->active_weapon->tmpl;
  if (!placed_kind(weapon.name)) return;
  auto it = std::find_if(sim.explosives.begin(), sim.explosives.end(), [&](const PlacedCharge& c) {
    return c.owner == row && c.firearm == weapon.name;
  });
  if (it == sim.explosives.end()) {
    const uint64_t limit = 2 * static_cast<uint64_t>(std::max(weapon.mag_size, 0)) + 1;
    sim.explosives.push_back(PlacedCharge{.firearm = weapon.name, .owner = row, .limit = limit});
    it = sim.explosives.end() - 1;
    if (!sim.spare_charge_rings.empty()) {
      it->projectiles = std::move(sim.spare_charge_rings.back());
      sim.spare_charge_rings.pop_back();
      it->projectiles.clear();
    }
    it->projectiles.reserve(limit);
  }
  PlacedCharge& ring = *it;
  if (ring.projectiles.size() < ring.limit) {
    ring.projectiles.push_back(made);
    return;
  }
  const ProjectileRow oldest = ring.projectiles[ring.cursor];
  if (sim.projectiles.contains(oldest) && sim.projectiles[oldest].state == ProjectileState::Flying) {
    sim.projectiles[oldest].state = ProjectileState::Withdrawn;
  }
  ring.projectiles[ring.cursor] = made;
  ring.cursor = (ring.cursor + 1) % ring.limit;
}

void drop_charges_of_gone_owners(Sim& sim) {
  for (PlacedCharge& c : sim.explosives) {
    const bool gone = !sim.control_objects.contains(c.owner) || sim.control_objects[c.owner].removed ||
                      is_dead(sim.control_objects[c.owner]);
    if (gone && !c.owner_gone_at) c.owner_gone_at = sim.time;
  }
  // The records kept stay in order in the Sim's own list; a dropped record withdraws its charges still lying, and
  // its list goes back to the spare rings with its room.
  std::erase_if(sim.explosives, [&sim](PlacedCharge& c) {
    if (!c.owner_gone_at || sim.time - *c.owner_gone_at < OWNER_GONE_KEEP_S) return false;
    for (ProjectileRow p : c.projectiles) {
      if (sim.projectiles.contains(p) && sim.projectiles[p].state == ProjectileState::Flying) {
        sim.projectiles[p].state = ProjectileState::Withdrawn;
      }
    }
    if (c.projectiles.capacity() > 0 && sim.spare_charge_rings.size() < sim.spare_charge_rings.capacity()) {
      sim.spare_charge_rings.push_back(std::move(c.projectiles));
    }
    return true;
  });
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
  // Designations first, in table order: each strike is taken (cleared in any case) and resolved for a soldier
  // that a player plays.
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (!o.soldier_anim || !o.soldier_anim->strike) continue;
    const firearms::Shot shot = *o.soldier_anim->strike;
    o.soldier_anim->strike.reset();
    if (o.soldier_anim->player_controlled && !o.removed) projectile::resolve_strike(sim, ObjectRow(r), shot);
  }
  // The queues are drained into the Sim's kept lists; each keeps its room for the next tick's requests.
  std::vector<std::pair<ObjectRow, ProjectileRequest>>& shots = sim.shot_requests;
  std::vector<std::pair<ObjectRow, ObjectRequest>>& objects = sim.object_requests;
  shots.clear();
  objects.clear();
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (o.soldier_anim) {
      for (ProjectileRequest& q : o.soldier_anim->projectile_requests) shots.emplace_back(ObjectRow(r), std::move(q));
      o.soldier_anim->projectile_requests.clear();
    }
    for (ObjectRequest& q : o.object_requests) objects.emplace_back(ObjectRow(r), std::move(q));
    o.object_requests.clear();
  }
  for (const auto& [row, q] : objects) {
    std::optional<ProjectileRow> made;
    const con::Template* t = sim.level.registry.find("objecttemplate", q.template_name);
    if (t && base::ascii_iequals(t->kind, "PlayerControlObject")) {
      entry::eject_to_vehicle(sim, row, q.seat, q.template_name, q.shot.position, q.shot.frame);
    } else if ((made = spawn_projectile(sim, q.template_name, q.shot))) {
      sim.projectiles[*made].owner = row;
    }
    sim.spawn_log.entries.push_back(
        SpawnLogEntry{.tick = sim.tick, .source = row, .template_name = q.template_name, .shot = q.shot, .projectile = made});
  }
  for (const auto& [row, q] : shots) {
    if (q.template_name.empty()) continue;
    const std::optional<ProjectileRow> made = spawn_projectile(sim, q.template_name, q.shot);
    if (made) {
      place_charge(sim, row, *made);
      const ControlObject& o = sim.control_objects[row];
      const bool played = o.soldier_anim && o.soldier_anim->player_controlled;
      if (played) sim.projectiles[*made].owner = row;
      // Shots are made after the projectile phase of the tick: they only age now and take their first step in
      // the next one, whose hits reach the damage rules (a step taken here would hit without doing harm).
      Projectile& p = sim.projectiles[*made];
      if (p.state == ProjectileState::Flying && p.time_alive >= static_cast<double>(p.time_to_live)) {
        p.state = ProjectileState::Expired;
        p.effect = p.projectile_template->has_on_time_effect;
      } else if (p.state == ProjectileState::Flying) {
        p.time_alive += sim.dt;
      }
    }
    sim.spawn_log.entries.push_back(
        SpawnLogEntry{.tick = sim.tick, .source = row, .template_name = q.template_name, .shot = q.shot, .projectile = made});
  }
  drop_charges_of_gone_owners(sim);
}

}  // namespace sim
