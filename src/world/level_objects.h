// What the level's scripts placed, as the World keeps it: static objects, object spawners and the active combat
// area, each a plain record of names and 64-bit numbers with no link back to the template registry.
// `Spawner::max_spawned` is never below 1; the delays and distances are whatever the templates said.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/vec3.h"

namespace world {

// Three 64-bit floats: a position in metres (x, y, z; y up) or a rotation (yaw, pitch, roll) in degrees.
using Vec3d = base::Vec3d;

// An object the level's scripts placed with an absolute position.
struct StaticObject {
  std::string template_name;        // the template the object was created from, as written in the script
  std::optional<std::string> kind;  // that object template's kind as stored; none when no such template exists
  Vec3d position;                   // absolute [m]

  friend bool operator==(const StaticObject&, const StaticObject&) = default;
};

// One "setobjecttemplate" line of a spawner: what it produces for a team.
struct TeamTemplate {
  uint32_t team = 0;
  std::string template_name;

  friend bool operator==(const TeamTemplate&, const TeamTemplate&) = default;
};

// One object spawner of the level: placed by the scripts, or carried in the template tree of a placed object.
struct Spawner {
  std::string template_name;                   // the ObjectSpawner template, as stored in the registry
  std::optional<std::string> name;             // the placed spawner's "setname"; none for a nested one
  std::optional<std::string> parent_template;  // for a nested spawner: the template of the object carrying it
  std::optional<int64_t> osid;                 // the placed spawner's object spawner id ("setosid")
  uint32_t team = 0;                           // 0: none
  bool team_given = false;                     // the placed spawner set its team with its own "setteam"
  Vec3d position;                              // absolute [m]
  Vec3d rotation;                              // yaw, pitch, roll [deg]
  std::vector<TeamTemplate> object_templates;  // in the order set
  Vec3d spawn_offset;                          // [m]
  double min_spawn_delay = 30;                 // [s]
  double max_spawn_delay = 60;                 // [s]
  double time_to_live = 30;                    // [s]
  double distance = 100;                       // [m]
  double damage_when_lost = 1;
  uint64_t max_spawned = 1;  // [>= 1]
  double radius = 5;         // [m]
  bool spawn_delay_at_start = false;
  bool hold_object = false;
  bool team_on_vehicle = false;

  friend bool operator==(const Spawner&, const Spawner&) = default;
};

// The arguments of the level's game.setActiveCombatArea, in the order written.
struct CombatArea {
  double min_x = 0;     // [m]
  double min_z = 0;     // [m]
  double extent_x = 0;  // [m]
  double extent_z = 0;  // [m]

  friend bool operator==(const CombatArea&, const CombatArea&) = default;
};

}  // namespace world
