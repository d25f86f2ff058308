// The bounding radius of an object around its origin, cached in the Level by template name.
#pragma once

#include <string_view>

namespace sim {
struct Level;
}

namespace create {

// The radius of a sphere around the template's origin that holds its mesh and its children; 0 for a missing
// template. Cached in the Level's radii under the exact name.
float object_radius(const sim::Level& level, std::string_view name);

}  // namespace create
