// How an object template's shape is found and read: its geometry template, the standard mesh that template names,
// and the object's bounding radius around its origin, cached in the Level by template name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/sm.h"

namespace sim {
struct Level;
}

namespace create {

// The geometry template that gives the object its shape: its own "geometry" when that template exists, else the
// first level of detail's geometry.
std::optional<std::string> geometry_name(const sim::Level& level, std::string_view name);

// The standard mesh of a geometry template: "standardmesh/{file}.sm" through the level's file system; none when
// the template, its file or a decodable mesh is missing.
std::optional<sm::StandardMesh> read_mesh(const sim::Level& level, std::string_view geometry);

// The radius of a sphere around the template's origin that holds its mesh and its children; 0 for a missing
// template. Cached in the Level's radii.
float object_radius(const sim::Level& level, std::string_view name);

}  // namespace create
