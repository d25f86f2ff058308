// How far an object reaches from its origin: the farthest corner of its mesh box, its firing positions with the
// visible barrel and dummy projectile beyond them, and its children's reach, to the depth limit of every template
// walk. Cached in the Level by template name.
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {
struct Level;
}

namespace create {

inline constexpr uint32_t MAX_RADIUS_DEPTH = 16;

// The radius of a sphere around the template's origin that holds the object; 0 for a missing template or a depth
// above 16. Below a FireArms template (`inside_firearms`) emitters and effect bundles count nothing.
float template_radius(const sim::Level& level, std::string_view name, uint32_t depth, bool inside_firearms);

// template_radius at depth 0, cached in the Level's radii under the exact name.
float object_radius(const sim::Level& level, std::string_view name);

}  // namespace create
