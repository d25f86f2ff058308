// Putting control objects into the Sim: a new row, or the row of an object that has been gone for a minute and that
// nothing refers to any more. A reused row keeps none of the old object's fields; every link to it is cleared, the
// depots its old object carried go, and its generation counts the reuse so that a reference held across ticks can
// tell the objects apart.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "sim/sim.h"

namespace sim {

// Seconds an object must have been removed before its row may be reused.
inline constexpr double ROW_REUSE_AFTER_S = 60.0;

// Builds the object of template `name` at `position`, turned by (yaw, pitch, roll) `angles_deg`, and puts it into
// the control-object table with a new serial and the supply depots its template nests. None, with nothing
// changed, when no template of that name makes an object.
std::optional<ObjectRow> spawn_control_object(Sim& sim, std::string_view name, Vec3 position, Vec3 angles_deg);

// Per row of control_objects, whether a player, a live row's seat or link, a spawner, a flying projectile, a
// carried placed object or a placed charge still names it.
std::vector<bool> references(const Sim& sim);

}  // namespace sim
