// The straight walk of the query world: from polygon to polygon along a ground segment, leaving each through the
// edge the segment crosses last, until the end point lies in the polygon reached, the walk leaves the mesh, or it
// has crossed MAX_RAY_CROSSINGS edges (a ring of polygons that hands the walk round for ever ends there).
#include "nav/query/query.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace query {

namespace {

struct Exit {
  uint32_t edge = 0;
  float x = 0, z = 0;
};

// The ring edge through which the segment leaves the polygon: of the edges the segment's line meets, the one met
// farthest along it, the first on equal distance; none when the line meets no edge.
std::optional<Exit> exit_edge(const navmesh::NavMesh& mesh, uint32_t poly, std::array<float, 2> from,
                              std::array<float, 2> d) {
  const navmesh::Poly& p = mesh.polys[poly];
  std::optional<Exit> best;
  float best_t = 0;
  for (uint32_t j = 0; j < p.n; ++j) {
    const Point& w0 = mesh.verts[mesh.idx[p.first + j]];
    const Point& w1 = mesh.verts[mesh.idx[p.first + (j + 1) % p.n]];
    const float ex = w1[0] - w0[0], ez = w1[2] - w0[2];
    const float den = d[0] * ez - d[1] * ex;
    if (std::fabs(den) < 1e-9f) continue;
    const float rx = w0[0] - from[0], rz = w0[2] - from[1];
    const float t = (rx * ez - rz * ex) / den;
    const float u = (rx * d[1] - rz * d[0]) / den;
    if (!(u >= -0.0001f && u <= 1.0001f)) continue;
    if (!best || t > best_t) {
      best_t = t;
      best = Exit{.edge = j, .x = from[0] + t * d[0], .z = from[1] + t * d[1]};
    }
  }
  return best;
}

// The horizontal distance from (x, z) to the segment a–b (a itself when the segment has no length).
float segment_distance(const Point& a, const Point& b, float x, float z) {
  const float sx = b[0] - a[0], sz = b[2] - a[2];
  const float len2 = sx * sx + sz * sz;
  float t = 0;
  if (len2 > 0) t = std::clamp(((x - a[0]) * sx + (z - a[2]) * sz) / len2, 0.0f, 1.0f);
  return std::hypot(a[0] + t * sx - x, a[2] + t * sz - z);
}

}  // namespace

RayResult raycast(const NavQuery& q, uint32_t start, std::array<float, 2> from, std::array<float, 2> to) {
  const navmesh::NavMesh& mesh = *q.mesh;
  const std::array<float, 2> d{to[0] - from[0], to[1] - from[1]};
  uint32_t cur = start, prev = navmesh::NO_NEIGHBOUR, crossed = 0;
  for (;;) {
    if (contains(q, cur, to[0], to[1])) return {.reached = true, .poly = cur};
    const auto exit = exit_edge(mesh, cur, from, d);
    if (!exit) return {.reached = false, .poly = cur};
    const uint32_t nb = mesh.nei[mesh.polys[cur].first + exit->edge];
    uint32_t next = nb;
    if (nb == navmesh::NO_NEIGHBOUR) return {.reached = false, .poly = cur};
    if (nb >= navmesh::BORDER) {
      // A tile border: the polygon across is the one whose Border crossing passes by the exit point.
      next = navmesh::NO_NEIGHBOUR;
      for (uint32_t k = q.first[cur]; k < q.first[cur + 1]; ++k) {
        const Crossing& c = q.crossings[k];
        if (c.kind != CrossingKind::Border || c.to == prev) continue;
        if (segment_distance(c.a, c.b, exit->x, exit->z) <= 0.05f) {
          next = c.to;
          break;
        }
      }
      if (next == navmesh::NO_NEIGHBOUR) return {.reached = false, .poly = cur};
    }
    if (++crossed >= MAX_RAY_CROSSINGS) return {.reached = false, .poly = next};
    prev = cur;
    cur = next;
  }
}

}  // namespace query
