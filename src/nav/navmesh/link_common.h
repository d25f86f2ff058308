// Small pieces the link passes share: the segment test in the mesh's points, the tiles round a probe point, a
// polygon's border edges and the ordered pairs of links already made.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <span>
#include <utility>

#include "nav/navmesh/lookups.h"
#include "nav/navmesh/navmesh.h"
#include "sim/segment_queries.h"

namespace navmesh::linking {

inline bool blocked(const sim::SolidWorld& solid, float ax, float ay, float az, float bx, float by, float bz) {
  return sim::segment_blocked(solid, sim::Vec3{ax, ay, az}, sim::Vec3{bx, by, bz});
}

inline uint32_t clamp_tile(float v, float tile, uint32_t side) {
  const float f = std::floor(v / tile);
  if (!(f > 0)) return 0;  // a non-number counts as 0
  return static_cast<uint32_t>(std::min(f, static_cast<float>(side - 1)));
}

// Calls `visit(q)` for every polygon of the tiles within 1 m of (x, z), rows then columns ascending.
template <class Visit>
void polys_near(const NavMesh& mesh, float x, float z, Visit&& visit) {
  if (mesh.side == 0) return;
  const float t = tile_size(mesh.params);
  const uint32_t r0 = clamp_tile(z - 1, t, mesh.side), r1 = clamp_tile(z + 1, t, mesh.side);
  const uint32_t c0 = clamp_tile(x - 1, t, mesh.side), c1 = clamp_tile(x + 1, t, mesh.side);
  for (uint32_t r = r0; r <= r1; ++r) {
    for (uint32_t c = c0; c <= c1; ++c) {
      const uint64_t tile = c + uint64_t{r} * mesh.side;
      for (uint32_t q = mesh.tile_first[tile]; q < mesh.tile_first[tile + 1]; ++q) visit(q);
    }
  }
}

// An edge with nothing across it inside its tile (tile borders included), with its outward direction.
struct OpenEdge {
  Point a{};
  Point b{};
  float length = 0;              // horizontal
  std::array<float, 2> out{};    // unit, pointing away from the polygon's centre
};

// Calls `visit(edge)` for each open edge of `poly` at least 0.3 m long, in edge order.
template <class Visit>
void open_edges(const NavMesh& mesh, uint32_t poly, Visit&& visit) {
  const Poly& p = mesh.polys[poly];
  if (p.n == 0) return;
  const Point centre = poly_centre(mesh, poly);
  for (uint32_t i = 0; i < p.n; ++i) {
    if (mesh.nei[p.first + i] < BORDER) continue;
    OpenEdge e;
    e.a = mesh.verts[mesh.idx[p.first + i]];
    e.b = mesh.verts[mesh.idx[p.first + (i + 1) % p.n]];
    const float dx = e.b[0] - e.a[0], dz = e.b[2] - e.a[2];
    e.length = std::sqrt(dx * dx + dz * dz);
    if (!(e.length >= 0.3f)) continue;
    e.out = {dz / e.length, -dx / e.length};
    if ((e.a[0] - centre[0]) * e.out[0] + (e.a[2] - centre[2]) * e.out[1] < 0) e.out = {-e.out[0], -e.out[1]};
    visit(e);
  }
}

// The point at t along the edge, its height between the corners'.
inline Point along(const OpenEdge& e, float t) {
  return {e.a[0] + (e.b[0] - e.a[0]) * t, e.a[1] + (e.b[1] - e.a[1]) * t, e.a[2] + (e.b[2] - e.a[2]) * t};
}

using Pairs = std::set<std::pair<uint32_t, uint32_t>>;
inline Pairs ordered_pairs(std::span<const Link> links) {
  Pairs out;
  for (const Link& l : links) out.emplace(l.a, l.b);
  return out;
}

}  // namespace navmesh::linking
