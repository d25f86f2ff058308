// Control objects from templates: a soldier template goes to the soldier builder; any other object template
// becomes a vehicle (or another object a player controls or rides) with its vehicle physics, body parts, mounted
// weapons, hit points and the special settings of submarines and exits. The object is not placed yet: the caller
// sets its position, rotation, row and side.
#pragma once

#include <optional>
#include <string_view>

#include "sim/control_object.h"
#include "sim/level.h"

namespace create {

// None only when the name is neither a soldier template nor an object template.
std::optional<sim::ControlObject> build_control_object(const sim::Level& level, std::string_view name);

}  // namespace create
