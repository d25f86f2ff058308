// Collision damage in the tick: the contacts the contact pass left on every part become damages. Material 99
// destroys, a touch that hurts by itself hurts once per source, material 37 never hurts, and a source hurts a row
// only once while it stays among the row's recent damage sources. Damage by a row is blamed on the player
// answerable for it, and scaled by the friendly-fire factors between team-mates.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/list_room.h"
#include "game/entry/entry.h"
#include "game/tick/tick.h"
#include "weapons/damage.h"
#include "weapons/impact.h"

namespace sim {
namespace {

inline constexpr uint32_t MATERIAL_CERTAIN_DEATH = 99;
inline constexpr uint32_t MATERIAL_HARMLESS = 37;
inline constexpr uint8_t CAUSE_COLLISION = 2;
inline constexpr double EXIT_ANSWERABLE_S = 2.0;  // a driver answers for his vehicle this long after leaving it
inline constexpr uint64_t NO_ROW = ~uint64_t{0};

// A soldier's kit softens his falls by the smallest damping among its active parts.
float kit_factor(const ControlObject& o) {
  if (!o.soldier_anim) return 1.0f;
  if (o.soldier_anim->kit_factor_zero) return 0.0f;
  float factor = 1.0f;
  for (const KitItem& item : o.soldier_anim->kit_items) factor = std::min(factor, item.part->damping);
  return factor;
}

Vec3 other_velocity(const Sim& sim, const Contact& c) {
  const ControlObject& other = sim.control_objects[ObjectRow(c.other_row)];
  if (c.other_part >= other.mover.parts.size() || !other.mover.parts[c.other_part].immersing) return {};
  return other.mover.body.velocity;
}

float along(Vec3 v, Vec3 n) { return std::fabs(dot(v, n)) / std::sqrt(dot(n, n)); }

// The key of what a contact touched: the ground, an obstacle by its reference, or another row's part.
DamageSource source_of(const Contact& c) {
  switch (c.kind) {
    case ContactKind::Ground: return DamageSource{.kind = 0};
    case ContactKind::Obstacle: return DamageSource{.kind = 1, .first = c.other_row};
    case ContactKind::OtherRow: return DamageSource{.kind = 2, .first = c.other_row, .second = c.other_part};
  }
  return DamageSource{};
}

}  // namespace

std::optional<ObjectRow> answerable(const Sim& sim, ObjectRow row) {
  const ControlObject& o = sim.control_objects[row];
  const auto played = [&sim](ObjectRow r) {
    const ControlObject& s = sim.control_objects[r];
    return s.soldier_anim && s.soldier_anim->player_controlled;
  };
  if (o.soldier_anim) return played(row) ? std::optional(row) : std::nullopt;
  if (!o.occupants.empty() && o.occupants[0] && played(*o.occupants[0])) return o.occupants[0];
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& s = sim.control_objects[ObjectRow(r)];
    if (s.left_vehicle == row && sim.time - s.left_at < EXIT_ANSWERABLE_S && played(ObjectRow(r))) return ObjectRow(r);
  }
  return std::nullopt;
}

void collision_walk(Sim& sim) {
  std::vector<QueuedDamage>& pending = sim.collision_damages;
  std::vector<Contact>& contacts = sim.collision_contacts;
  pending.clear();
  sim.collision_asks.clear();
  // A contact queues at most one damage and asks at most one question: both lists get room for every contact the
  // rows' logs have room for before the first row, so that they grow only after a log has grown, not in the first
  // tick on which more of the logs' contacts happen at once than ever before.
  size_t all_room = 0;
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (o.removed || !o.armour) continue;
    for (const MoverPart& p : o.mover.parts) all_room += p.contact_log.capacity();
  }
  base::ensure_room(pending, all_room);
  base::ensure_room(sim.collision_asks, all_room);
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ObjectRow row(r);
    if (sim.control_objects[row].removed || !sim.control_objects[row].armour) continue;
    // The recent sources are few and bounded: their whole room from the row's first tick on.
    base::ensure_room(sim.control_objects[row].armour->recent_contacts, RECENT_SOURCES);
    contacts.clear();
    // Room for as many contacts as the row's logs have room for: the list grows only after a log has grown.
    size_t room = 0;
    for (const MoverPart& p : sim.control_objects[row].mover.parts) room += p.contact_log.capacity();
    base::ensure_room(contacts, room);
    for (const MoverPart& p : sim.control_objects[row].mover.parts) {
      contacts.insert(contacts.end(), p.contact_log.begin(), p.contact_log.end());
    }
    const bool soldier = has_soldier_body(sim.control_objects[row].mover);
    for (const Contact& c : contacts) {
      ControlObject& o = sim.control_objects[row];
      Armour& a = *o.armour;
      const DamageSource source = source_of(c);
      if (c.other_material == MATERIAL_CERTAIN_DEATH) {
        pending.push_back(
            {.target = row, .amount = entry::CERTAIN_DESTRUCTION, .cause = damage::CAUSE_CERTAIN_DESTRUCTION});
        break;
      }
      if (c.flags & CONTACT_HURTS) {
        if (damage::note_source(a.recent_contacts, source)) {
          pending.push_back({.target = row, .amount = c.touch_damage, .cause = CAUSE_COLLISION});
        }
        continue;
      }
      if (c.material == MATERIAL_HARMLESS || c.other_material == MATERIAL_HARMLESS) continue;
      const bool with_row = c.kind == ContactKind::OtherRow;
      if (with_row && (c.other_row == r || c.other_row == NO_ROW)) continue;
      const bool other_in_range = with_row && sim.control_objects.contains(ObjectRow(c.other_row));
      CollisionQuery query;
      if (other_in_range && sim.control_objects[ObjectRow(c.other_row)].armour) {
        query.other_factor = sim.control_objects[ObjectRow(c.other_row)].armour->values.damagemod;
      }
      if (soldier) query.record = CollisionRecord{.last_value = a.last_contact_value, .value = c.contact_value,
                                                 .kit_factor = kit_factor(o)};
      a.collided_this_tick = true;
      const bool fresh = damage::note_source(a.recent_contacts, source);
      a.last_contact_value = c.contact_value;
      if (a.destroyed) {
        a.collided_while_dead = true;
        continue;
      }
      if (!fresh) continue;
      QueuedDamage hurt{.target = row, .cause = CAUSE_COLLISION};
      const Vec3 n = c.relative_velocity;
      if (c.kind == ContactKind::Obstacle) query.speed = std::sqrt(dot(n, n));
      if (with_row && other_in_range) {
        const Vec3 theirs = other_velocity(sim, c);
        if (soldier && dot(n, n) > 0)
          query.speed = along(theirs, n) + std::max(0.0f, along(o.mover.body.velocity, n) - 8.0f);
        if (const std::optional<ObjectRow> blame = answerable(sim, ObjectRow(c.other_row))) {
          const Side their_team = sim.control_objects[*blame].team;
          const bool blamed =
              their_team != o.team || dot(n, n) == 0 || along(theirs, n) >= along(o.mover.body.velocity, n);
          if (blamed) hurt.source = *blame;
        }
      }
      sim.collision_asks.push_back(CollisionAsk{.row = row, .contact = c, .query = query, .pending = pending.size()});
      pending.push_back(hurt);
    }
  }
}

void answer_collisions(Sim& sim) {
  for (CollisionAsk& ask : sim.collision_asks) ask.answer = damage::collision_hurt(sim, ask.row, ask.contact, ask.query);
}

void apply_collisions(Sim& sim) {
  std::vector<QueuedDamage>& pending = sim.collision_damages;
  // The damages of contacts that do not hurt leave the list; the others keep their order.
  if (!sim.collision_asks.empty()) {
    size_t kept = 0;
    size_t next_ask = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
      if (next_ask < sim.collision_asks.size() && sim.collision_asks[next_ask].pending == i) {
        const std::optional<float> answer = sim.collision_asks[next_ask++].answer;
        if (!answer) continue;
        pending[i].amount = *answer;
      }
      pending[kept++] = pending[i];
    }
    pending.resize(kept);
  }
  for (QueuedDamage& p : pending) {
    sim.damage_source = p.source;
    if (p.source && sim.control_objects.contains(*p.source)) {
      const Side source_team = sim.control_objects[*p.source].team;
      const ControlObject& target = sim.control_objects[p.target];
      if (side_index(source_team) && source_team == target.team) {
        p.amount *= target.soldier_anim ? sim.server_settings.soldier_friendly_fire
                                        : sim.server_settings.vehicle_friendly_fire;
      }
    }
    damage::damage_soldier(sim, p.target, p.amount, p.cause);
    sim.damage_source.reset();
  }
}

void collision_damage(Sim& sim) {
  collision_walk(sim);
  answer_collisions(sim);
  apply_collisions(sim);
}

}  // namespace sim
