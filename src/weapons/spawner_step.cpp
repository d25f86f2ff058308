// The spawner step. A spawner made while an object was created is appended to the list and first runs in the
// next tick, so an object that carries a spawner of itself adds at most one generation a tick (and the spawners
// of created objects count against the level's cap). Nothing here allocates in a steady tick.
#include "weapons/spawner_step.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "sim/create/object_factory.h"
#include "sim/create/template_readers.h"
#include "sim/frames.h"
#include "sim/level.h"
#include "sim/supply.h"

namespace sim {

std::string_view name(SpawnerOwnerKind kind) {
  switch (kind) {
    case SpawnerOwnerKind::Level: return "level";
    case SpawnerOwnerKind::Placed: return "placed";
    case SpawnerOwnerKind::Object: return "object";
    case SpawnerOwnerKind::Projectile: return "projectile";
  }
  return "?";
}

bool human_on_spot(const Sim& sim, Vec3 position) {
  constexpr float reach2 = damage::HUMAN_BLOCKS_SPAWN_M * damage::HUMAN_BLOCKS_SPAWN_M;
  for (const Player& p : sim.players) {
    if (p.is_bot || !p.in_play || !p.soldier || !sim.control_objects.contains(*p.soldier)) continue;
    const ControlObject& s = sim.control_objects[*p.soldier];
    if (s.removed || s.in_vehicle) continue;
    const Vec3 d = s.mover.body.position - position;
    if (base::dot(d, d) < reach2) return true;
  }
  return false;
}

void take_lost_rule(ControlObject& made, const SpawnerState& spawner) {
  made.spawner_link = spawner.lost_rule;
  if (!spawner.lost_rule) return;
  made.spawner_position = spawner.spawner_position;
  made.lost_distance = spawner.lost_distance;
  made.time_to_live = spawner.time_to_live;
  made.damage_when_lost = spawner.damage_when_lost;
  made.lost_countdown = spawner.time_to_live;
}

}  // namespace sim

namespace damage {
namespace {

using sim::ControlObject;
using sim::ObjectRef;
using sim::ObjectRow;
using sim::PlacedRow;
using sim::SpawnerOwnerKind;
using sim::SpawnerState;
using sim::Vec3;

// An owner row that matches nothing: the spawner lost its carrier for good.
inline constexpr uint64_t NO_OWNER = ~uint64_t{0};

bool destroyed(const ControlObject& o) { return o.armour && o.armour->destroyed; }

// Gone as a slot sees it: beyond the table, removed, or a destroyed row.
bool slot_gone(const sim::Sim& sim, const ObjectRef& ref) {
  if (const ObjectRow* r = std::get_if<ObjectRow>(&ref)) {
    return !sim.control_objects.contains(*r) || sim.control_objects[*r].removed ||
           destroyed(sim.control_objects[*r]);
  }
  const PlacedRow p = std::get<PlacedRow>(ref);
  return !sim.placed_objects.contains(p) || sim.placed_objects[p].gone;
}

// Gone as the current object: beyond the table or removed.
bool current_gone(const sim::Sim& sim, const ObjectRef& ref) {
  if (const ObjectRow* r = std::get_if<ObjectRow>(&ref)) {
    return !sim.control_objects.contains(*r) || sim.control_objects[*r].removed;
  }
  const PlacedRow p = std::get<PlacedRow>(ref);
  return !sim.placed_objects.contains(p) || sim.placed_objects[p].gone;
}

Vec3 position_of(const sim::Sim& sim, const ObjectRef& ref) {
  if (const ObjectRow* r = std::get_if<ObjectRow>(&ref)) return sim.control_objects[*r].mover.body.position;
  return sim.placed_objects[std::get<PlacedRow>(ref)].position;
}

float distance2(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  return base::dot(d, d);
}

// The spawner stops for good: its owner left play. It lets go of its objects so that their rows can be reused.
void lose_owner(SpawnerState& s) {
  s.active = false;
  s.owner.row = NO_OWNER;
  s.holding = false;
  s.last_spawned.reset();
  std::fill(s.spawned.begin(), s.spawned.end(), std::nullopt);
}

// Step 1: a carried spawner is placed again in its carrier's frame.
void follow_owner(sim::Sim& sim, SpawnerState& s) {
  switch (s.owner.kind) {
    case SpawnerOwnerKind::Level:
    case SpawnerOwnerKind::Placed:
      return;
    case SpawnerOwnerKind::Object: {
      const ObjectRow r(s.owner.row);
      if (s.owner.row == NO_OWNER || !sim.control_objects.contains(r) || sim.control_objects[r].removed) {
        lose_owner(s);
        return;
      }
      const sim::BodyState& b = sim.control_objects[r].mover.body;
      supply::place_spawner(s, b.position, b.orientation);
      return;
    }
    case SpawnerOwnerKind::Projectile: {
      const sim::ProjectileRow r(s.owner.row);
      if (s.owner.row == NO_OWNER || !sim.projectiles.contains(r) ||
          sim.projectiles[r].state != sim::ProjectileState::Flying) {
        lose_owner(s);
        return;
      }
      supply::place_spawner(s, sim.projectiles[r].position, sim.projectiles[r].rotation);
      return;
    }
  }
}

// The velocity of the owner at the spawn position.
Vec3 owner_velocity(const sim::Sim& sim, const SpawnerState& s) {
  if (s.owner.kind == SpawnerOwnerKind::Object && s.owner.row != NO_OWNER) {
    const sim::BodyState& b = sim.control_objects[ObjectRow(s.owner.row)].mover.body;
    return b.velocity + base::cross(b.spin, s.position - b.position);
  }
  if (s.owner.kind == SpawnerOwnerKind::Projectile && s.owner.row != NO_OWNER) {
    return sim.projectiles[sim::ProjectileRow(s.owner.row)].velocity;
  }
  return {};
}

// Step 2: a held vehicle stays on its spawn position, riding its carrier, until somebody drives it.
void hold(sim::Sim& sim, SpawnerState& s) {
  if (!s.holding || !s.last_spawned) return;
  const ObjectRow* r = std::get_if<ObjectRow>(&*s.last_spawned);
  if (!r) return;
  if (!sim.control_objects.contains(*r)) {
    s.holding = false;
    return;
  }
  const Vec3 velocity = owner_velocity(sim, s);
  ControlObject& o = sim.control_objects[*r];
  if (o.removed || o.mover.inert || destroyed(o) || !takes_input(o.mover.craft.parts) ||
      largest_part_input(o.mover.craft.parts) >= HOLD_RELEASE_INPUT) {
    s.holding = false;
    return;
  }
  o.mover.body.position = s.position;
  if (s.explicit_rotation) o.mover.body.orientation = *s.explicit_rotation;
  o.mover.body.velocity = velocity;
  o.mover.body.accel = {};
}

void reset_part_inputs(ControlObject& o) {
  for (sim::CraftPart& p : o.mover.craft.parts) {
    if (p.bundle) p.bundle->input = {};
  }
}

// Step 4: the replacement, unless a human on the spot holds it back until a later tick.
void respawn(sim::Sim& sim, size_t index, size_t free_slot) {
  const SpawnerState& s = sim.spawners[index];
  const Vec3 position = s.position;
  const sim::Mat3 rotation = s.explicit_rotation.value_or(sim::angles_rotation(s.angles));
  if (create::is_player_vehicle(sim.level.registry, s.template_name) && sim::human_on_spot(sim, position)) return;
  std::optional<ObjectRow> wreck;
  if (s.last_spawned) {
    if (const ObjectRow* r = std::get_if<ObjectRow>(&*s.last_spawned)) {
      if (sim.control_objects.contains(*r) && destroyed(sim.control_objects[*r]) &&
          distance2(sim.control_objects[*r].mover.body.position, s.spawner_position) < s.radius * s.radius) {
        wreck = *r;
      }
    }
  }
  // The factory may append spawners (the new object's own): `s` must not be used past this call.
  const std::optional<ObjectRef> made = create::create_object(sim, s.template_name, position, rotation);
  SpawnerState& after = sim.spawners[index];
  if (!made) {
    after.timer = after.respawn_delay;
    return;
  }
  if (wreck) sim.control_objects[*wreck].removed = true;
  if (const ObjectRow* r = std::get_if<ObjectRow>(&*made)) {
    ControlObject& o = sim.control_objects[*r];
    if (after.team_on_vehicle) o.team = after.team;
    reset_part_inputs(o);
    sim::take_lost_rule(o, after);
    sim.respawn_log.push_back(sim::RespawnEntry{.tick = sim.tick, .spawner = index, .row = *r});
  }
  after.spawned[free_slot] = *made;
  after.last_spawned = *made;
  after.timer = after.respawn_delay;
  after.holding = after.hold_object;
}

// Step 3: frees the slots of gone objects, then counts down or respawns into the first free slot.
void run_slots(sim::Sim& sim, size_t index, float dt) {
  SpawnerState& s = sim.spawners[index];
  // A slot whose object is gone is freed after the scan: it counts as free from the next tick on.
  std::optional<size_t> free_slot;
  for (size_t k = 0; k < s.spawned.size(); ++k) {
    if (!s.spawned[k]) {
      if (!free_slot) free_slot = k;
    } else if (slot_gone(sim, *s.spawned[k])) {
      s.spawned[k].reset();
    }
  }
  if (!free_slot || s.template_name.empty()) return;
  if (s.timer > 0) {
    const bool gone = s.last_spawned && current_gone(sim, *s.last_spawned);
    if (s.last_spawned && !gone) {
      const ObjectRef c = *s.last_spawned;
      const ObjectRow* r = std::get_if<ObjectRow>(&c);
      const bool wreck = r && destroyed(sim.control_objects[*r]);
      if (!wreck && distance2(position_of(sim, c), s.spawner_position) <= s.radius * s.radius) return;
    }
    s.timer -= dt;
    if (gone) s.last_spawned.reset();
    return;
  }
  respawn(sim, index, *free_slot);
}

}  // namespace

bool takes_input(const std::vector<sim::CraftPart>& parts) {
  for (const sim::CraftPart& p : parts) {
    if (!p.bundle) continue;
    for (const auto& axis : p.bundle->input_axis) {
      if (axis) return true;
    }
  }
  return false;
}

float largest_part_input(const std::vector<sim::CraftPart>& parts) {
  float largest = 0;
  for (const sim::CraftPart& p : parts) {
    if (!p.bundle) continue;
    for (size_t a = 0; a < 3; ++a) {
      if (!p.bundle->input_axis[a]) continue;
      const float v = a == 0 ? p.bundle->input.x : a == 1 ? p.bundle->input.y : p.bundle->input.z;
      largest = std::max(largest, std::fabs(v));
    }
  }
  return largest;
}

void spawner_step(sim::Sim& sim, float dt) {
  // Spawners the step's own spawns append wait for the next tick.
  const size_t count = sim.spawners.size();
  for (size_t i = 0; i < count; ++i) {
    follow_owner(sim, sim.spawners[i]);
    hold(sim, sim.spawners[i]);
    if (sim.spawners[i].active) run_slots(sim, i, dt);
  }
}

}  // namespace damage
