// The polygon lookups over a finished mesh: corners, centre, area, surface height, the nearest point of a polygon
// and the best polygon near a point, the polygons' ground boxes, edge sides and the pairs the links join. They
// only read, so any number of threads may call them on the shared mesh.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "nav/navmesh/navmesh.h"

namespace navmesh {

// The points of `verts` for a list of vertex indices, in order (a polygon's slice of `idx` gives its corners).
std::vector<Point> gather_points(const NavMesh& mesh, std::span<const uint32_t> indices);
std::vector<Point> corners(const NavMesh& mesh, uint32_t poly);
Point poly_centre(const NavMesh& mesh, uint32_t poly);
// The area in the ground plane; 0 without corners.
float poly_area(const NavMesh& mesh, uint32_t poly);
// The surface height above (x, z): the height grid for a ground polygon, else its detail triangles, else the fan
// of its corners, else its first corner.
float surface_height(const NavMesh& mesh, uint32_t poly, std::span<const Point> corners, float x, float z);
float poly_height(const NavMesh& mesh, uint32_t poly, float x, float z);
// The point of the polygon nearest to (x, z) in the ground plane, with its height.
Point closest_point_on_poly(const NavMesh& mesh, uint32_t poly, float x, float z);
// The polygon with the lowest score (distance plus a quarter of the height difference) within `radius` and the
// height window; the first met wins a tie.
std::optional<uint32_t> nearest_poly(const NavMesh& mesh, float x, float y, float z, float radius, float window);

// Per polygon first … end − 1: (min x, min z, max x, max z), NaN coordinates skipped.
std::vector<std::array<float, 4>> poly_bounds(const NavMesh& mesh, uint32_t first, uint32_t end);
// The side of p = (x, z) of each ring edge first … end − 1: zero on the edge's line.
std::vector<float> edge_sides(std::span<const Point> ring, std::array<float, 2> p, uint32_t first, uint32_t end);
// (a, b) then (b, a) for each link, in order.
std::vector<std::pair<uint32_t, uint32_t>> linked_pairs(std::span<const Link> links);

}  // namespace navmesh
