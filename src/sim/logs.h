// The entries of the Sim's history logs, which the snapshots and the bots read. Logs are append-only and are
// shortened only by sim::trim_history; a log with a base counts the entries dropped so far, so that an entry's
// absolute number is base + position and a reader keeps its place across a trim.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/projectile.h"
#include "sim/requests.h"
#include "sim/rows.h"
#include "sim/vectors.h"
#include "sim/shared_name.h"

namespace sim {

template <class Entry>
struct BasedLog {
  std::vector<Entry> entries;
  uint64_t base = 0;  // entries dropped by trims so far
};

// One damage applied.
struct DamageEntry {
  uint64_t tick = 0;
  std::optional<ObjectRow> source;  // the row blamed
  ObjectRow target;
  float amount = 0;                 // negative amounts heal
  float hit_points_after = 0;
  int8_t change = 0;  // 0 same condition, 1 became critical, 2 left it, 3 destroyed, -1 already destroyed
  uint8_t cause = 0;               // cause code
};

// An explosion as its cause describes it: who set it off, where, how far it reaches and how hard it hurts and
// pushes. Nothing at or beyond the radius is affected.
struct Explosion {
  std::optional<ObjectRow> attacker;  // becomes the damage source when its damage is applied
  Vec3 position{};                    // the centre
  float radius = 0;                   // metres
  int32_t material = 0;
  float damage = 0;                   // at the centre, before the material modifier
  float force = 0;
  float vertical_weight = 1.0f;       // factor on vertical distances
};

// One explosion.
struct BlastEntry {
  uint64_t tick = 0;
  Explosion explosion;
};

// A projectile hit: the whole hit with the projectile's own material (0 when its template names none).
struct HitEntry {
  uint64_t tick = 0;  // the hit's tick
  int32_t material = 0;
  ProjectileHit hit;
};

// Who fired the projectile of a hit, and what it hit.
struct HitDetailEntry {
  uint64_t tick = 0;
  std::optional<ObjectRow> owner;   // the projectile's owner
  std::optional<ObjectRow> target;  // the row hit; none for the world
  Vec3 position{};                  // the hit point
};

// One body pushed by an explosion.
struct BlastEffectEntry {
  uint64_t tick = 0;
  ObjectRow row;
  std::array<Vec3, 2> vectors{};
};

// One object respawned by a spawner.
struct RespawnEntry {
  uint64_t tick = 0;
  uint64_t spawner = 0;  // position in the Sim's spawner list
  ObjectRow row;
};

// One kit taken from the ground.
struct KitPickupEntry {
  uint64_t tick = 0;
  ObjectRow soldier;
  PlacedRow placed_object;  // the kit
};

// An object or projectile created from a soldier's or an object's request.
struct SpawnLogEntry {
  uint64_t tick = 0;
  ObjectRow source;  // the row that asked
  SharedName template_name;  // what was asked for
  firearms::Shot shot;
  std::optional<ProjectileRow> projectile;  // the projectile made, if any
};

enum class PlayerEventKind : uint64_t { Death = 0, Spawn = 1, TeamKill = 2, Kicked = 3 };

struct PlayerEvent {
  uint64_t tick = 0;
  PlayerRow player;
  PlayerEventKind kind = PlayerEventKind::Death;
  // Death: the dead soldier's row (or the player's last soldier). Spawn: the new soldier's row. Team kill and
  // kicked: the victim's player row.
  std::variant<ObjectRow, PlayerRow> other;
  uint64_t spawn_group = 0;     // spawn only
  uint64_t spawn_position = 0;  // spawn only: index among the group's positions
};

enum class SupplyEventKind : int32_t { Rearm = 0, Heal = 1, Repair = 2 };

struct SupplyEvent {
  SupplyEventKind kind = SupplyEventKind::Rearm;
  int32_t rounds = 0;      // re-arm: rounds given
  float hit_points = 0;    // heal and repair: hit points given
  uint64_t weapon = 0;     // re-arm: the weapon's position in the order served
  uint64_t tick = 0;
  uint64_t depot = 0;      // index in the Sim's depot list
  ObjectRow row;           // the row served
};

}  // namespace sim
