// Where the level's scripts put things: a placed object's template, position and rotation, and the object an
// object spawner stands at the start. Both only read the registry and the world; a missing value gives none.
#pragma once

#include <optional>
#include <string>

#include "base/vec3.h"
#include "con-game/templates.h"
#include "world/level_objects.h"

namespace create {

struct Placement {
  std::string template_name;
  base::Vec3d position;  // [m]
  base::Vec3d rotation;  // yaw, pitch, roll [deg]
  friend bool operator==(const Placement&, const Placement&) = default;
};

// The object's template, its last "absoluteposition" triple and its last "rotation" triple, else "setrotation",
// else (0, 0, 0) (property names compared exactly); none without a usable position.
std::optional<Placement> object_placement(const con::ScriptObject& object);

// The last of the spawner's templates for its own team, when that object template exists, at the spawner's
// position plus its spawn offset (not turned), with the spawner's rotation.
std::optional<Placement> spawner_start_object(const con::TemplateRegistry& registry, const world::Spawner& spawner);

}  // namespace create
