// The live state of one object spawner of the level: what it spawns for which team, where, when next, and the
// objects it made. The Sim's spawner list is emptied by each round restart and rebuilt by the round start, in
// reverse order of the level's spawners.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

// One "setobjecttemplate" line: the template a spawner spawns for a team.
struct TeamTemplate {
  Side team = Side::None;
  std::string template_name;
};

struct SpawnerState {
  std::optional<uint64_t> control_point;  // key of the control point whose owner decides the team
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
};

}  // namespace sim
