// Where the level's placed objects and object spawners put their objects at the start of a round, and the x/y/z
// argument those readers share. Positions are in metres, rotations (yaw, pitch, roll) in degrees, as the scripts
// give them; nothing here fails, a placement that does not read gives none.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "con-game/templates.h"
#include "world/level_objects.h"

namespace create {

// An object to make: its template and its place.
struct ObjectPose {
  std::string template_name;
  world::Vec3d position;
  world::Vec3d rotation;  // yaw, pitch, roll [deg]

  friend bool operator==(const ObjectPose&, const ObjectPose&) = default;
};

// The first argument of a property line read as x/y/z (each part trimmed and read leniently, exactly three);
// none for a line without arguments.
std::optional<world::Vec3d> parse_vec3_arg(std::span<const std::string> args);

// A placed object's pose: none without a readable last "absoluteposition"; the rotation from its last "rotation"
// or "setrotation" line, else zero. Names are read as template properties are (a "set" prefix optional).
std::optional<ObjectPose> object_placement(const con::ScriptObject& object);

// The object a spawner holds at the start of a round: the template of its last setObjectTemplate entry for its
// own team, at its position plus its spawn offset (not rotated), turned as the spawner; none when there is no
// such entry or no object template of that name.
std::optional<ObjectPose> spawner_start_object(const con::TemplateRegistry& registry, const world::Spawner& spawner);

}  // namespace create
