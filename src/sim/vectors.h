// The value types of positions and orientations in the simulation's records: three 32-bit floats (x, y, z) with y
// up, in metres, and 3 x 3 rotations of 32-bit floats stored column by column (the columns are the local x, y and
// z axes in world coordinates).
#pragma once

#include <array>

#include "base/vec3.h"

namespace sim {

using Vec3 = base::Vec3f;
using Mat3 = std::array<float, 9>;

}  // namespace sim
