// The live state of one object spawner of the level: what it spawns for which team, where, when next, and the
// objects it made. The Sim's spawner list is emptied by each round restart and rebuilt by the round start, in
// reverse order of the level's spawners.
//
// One record for the round start, the spawner step and the conquest rules. Where they name a field apart, this
// record keeps one name: `control_point` is the spawner id ("objectSpawnerId") that binds it to a control point,
// `template_name` the current template, `team_templates` the "setobjecttemplate" list, `spawned` the object
// slots, `position` the spawn position, `spawner_position` the spawner's own, `angles` its rotation, `timer` the
// spawn timer, `respawn_delay` the maximum spawn delay, `lost_distance` its "distance" and `active` its enabled
// flag. A timer of -1 spawns at the next step; a team change restarts a timer that is not -1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

// One "setobjecttemplate" line: the template a spawner spawns for a team.
struct TeamTemplate {
  Side team = Side::None;
  std::string template_name;
};

// A change of side of the spawners bound to one control point.
struct SpawnerSwitch {
  int64_t spawner_id = 0;  // the control point's object spawner id
  Side team = Side::None;
  bool active = false;
};

// Most objects one spawner keeps at a time: "maxNrOfObjectSpawned" is script input, and a huge value must not
// become a huge slot list.
inline constexpr uint64_t MAX_SPAWNER_SLOTS = 64;

// What carries a spawner. A level spawner and one on a placed object stay where they were made; one carried by a
// control object or a projectile follows it and stops for good when its carrier leaves play.
enum class SpawnerOwnerKind : uint8_t { Level, Placed, Object, Projectile };
std::string_view name(SpawnerOwnerKind kind);

struct SpawnerOwner {
  SpawnerOwnerKind kind = SpawnerOwnerKind::Level;
  uint64_t row = 0;  // in the table of `kind`; unused for Level
};

struct SpawnerState {
  std::optional<int64_t> control_point;  // the spawner id: key of the control point whose owner decides the team
  std::optional<std::string> name;       // the placed spawner's "setname"
  bool team_given = false;               // the placed spawner gave its side with "setteam"
  std::optional<ObjectRef> last_spawned;
  std::string template_name;  // spawned now; empty: nothing
  std::vector<TeamTemplate> team_templates;
  std::vector<std::optional<ObjectRef>> spawned;  // max_spawned slots (at least 1); slot 0 written on every spawn
  std::optional<Mat3> explicit_rotation;              // used instead of the angles when present
  // The abandoned-vehicle rule copied onto the objects made.
  bool lost_rule = false;
  float lost_distance = 0;     // metres
  float time_to_live = 0;      // seconds
  float damage_when_lost = 0;  // per second
  Side team = Side::None;
  Vec3 position{};          // where the object is placed: spawner position plus offset
  Vec3 spawner_position{};  // the spawner's own position
  Vec3 angles{};            // degrees
  float timer = 0;          // seconds to the next spawn; -1 means spawn now
  float respawn_delay = 0;  // what `timer` is reset to after a spawn or a team change
  bool active = false;
  bool hold_object = false;  // "holdObject"
  bool holding = false;      // takes `hold_object` after every spawn
  bool team_on_vehicle = false;  // "teamOnVehicle": the spawned vehicle takes the spawner's team
  float radius = 5.0f;           // metres
  Vec3 spawn_offset{};           // "spawnOffset", not turned by the rotation
  uint64_t slots_cut = 0;        // slots "maxNrOfObjectSpawned" asked for beyond MAX_SPAWNER_SLOTS
  SpawnerOwner owner;
  // The spawner's place relative to its carrier, for placing it again as the carrier moves.
  Vec3 local_position{};
  Mat3 local_rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

}  // namespace sim
