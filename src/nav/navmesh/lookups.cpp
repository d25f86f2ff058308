// Polygon lookups over a finished mesh. A polygon index out of range is a caller's error; a mesh of no tiles has
// nothing to find.
#include "nav/navmesh/lookups.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace navmesh {

namespace {

// Answers geometric questions about a mesh's polygons by working in the ground plane (x, z) first
// and taking a height afterwards. The single-polygon queries copy the ring into a stack buffer, so
// one query serves another without allocating, while the functions that return lists do allocate.
// The nearest-polygon search goes from tiles to polygons to the closest point of each, and that
// point gets its height from the terrain grid, the detail triangles or the ring. Nothing here
// writes to the mesh or keeps state between calls.
constexpr float FLT_MAX_F = 3.4028235e38f;

// The height of (x, z) on triangle (p0, p1, p2) when it lies inside (with a small tolerance).
std::optional<float> on_triangle(const Point& p0, const Point& p1, const Point& p2, float x, float z) {
  const float ax = p1[0] - p0[0], az = p1[2] - p0[2], bx = p2[0] - p0[0], bz = p2[2] - p0[2];
  // Twice the signed area of the triangle seen from above. It is near zero for upright or
  // collapsed triangles, which have no single height over (x, z); the negated test also turns away
  // NaN.
  const float det = ax * bz - az * bx;
  if (!(std::fabs(det) >= 1e-9f)) return std::nullopt;
  const float dx = x - p0[0], dz = z - p0[2];
  // Solves (dx, dz) = u·a + v·b by Cramer's rule. With p0 = (0, 1, 0), p1 = (4, 3, 0), p2 = (0, 1,
  // 4) and the point (1, 1), det is 16, u and v are 0.25, and the height is 1 + 0.25·2 = 1.5.
  const float u = (dx * bz - dz * bx) / det, v = (ax * dz - az * dx) / det;
  if (u >= -1e-4f && v >= -1e-4f && u + v <= 1.0001f) return p0[1] + u * (p1[1] - p0[1]) + v * (p2[1] - p0[1]);
  return std::nullopt;
}

// Needs side > 0, since side - 1 would wrap; nearest_poly returns early for that case. With 32 m
// tiles and side 4, v = 70 gives 2, v = -5 gives 0 and v = 200 gives 3.
uint32_t clamp_tile(float v, float tile, uint32_t side) {
  const float f = std::floor(v / tile);
  if (!(f > 0)) return 0;  // a non-number converts to 0
  return static_cast<uint32_t>(std::min(f, static_cast<float>(side - 1)));
}

// A polygon's corners copied to the stack, so that the lookups below, which the bots' way searches make for many
// polygons a tick, allocate nothing. A ring holds at most 255 corners (its length is a byte).
struct Ring {
  std::array<Point, 255> points;
  uint32_t n = 0;
  std::span<const Point> span() const { return std::span(points).first(n); }
};

// Only the first n points are written and the rest stay uninitialised, so read the ring through
// span().
void ring_of(const NavMesh& mesh, uint32_t poly, Ring& ring) {
  const Poly& p = mesh.polys[poly];
  ring.n = p.n;
  for (uint32_t i = 0; i < p.n; ++i) ring.points[i] = mesh.verts[mesh.idx[p.first + i]];
}

}  // namespace

std::vector<Point> gather_points(const NavMesh& mesh, std::span<const uint32_t> indices) {
  std::vector<Point> out;
  out.reserve(indices.size());
  for (uint32_t i : indices) out.push_back(mesh.verts[i]);
  return out;
}

std::vector<Point> corners(const NavMesh& mesh, uint32_t poly) {
  const Poly& p = mesh.polys[poly];
  return gather_points(mesh, std::span(mesh.idx).subspan(p.first, p.n));
}

// The mean of the corners, not the centroid of the area: corners crowded on one side pull it that
// way. An empty ring gives the origin.
Point poly_centre(const NavMesh& mesh, uint32_t poly) {
  Ring ring;
  ring_of(mesh, poly, ring);
  const std::span<const Point> c = ring.span();
  Point m{};
  if (c.empty()) return m;
  for (const Point& p : c) {
    for (int a = 0; a < 3; ++a) m[a] += p[a];
  }
  for (float& v : m) v /= static_cast<float>(c.size());
  return m;
}

float poly_area(const NavMesh& mesh, uint32_t poly) {
  Ring ring;
  ring_of(mesh, poly, ring);
  const std::span<const Point> c = ring.span();
  float sum = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const Point& a = c[i];
    const Point& b = c[(i + 1) % c.size()];
    // Shoelace sum over x and z. Its sign depends on the winding, which the absolute value below
    // removes; a 2 m square sums to ±8 and gives 4.
    sum += a[0] * b[2] - b[0] * a[2];
  }
  return 0.5f * std::fabs(sum);
}

// `c` must be the ring of `poly` itself; callers pass it in so that it is not gathered twice. A
// ground polygon outside the grid falls through to the triangles.
float surface_height(const NavMesh& mesh, uint32_t poly, std::span<const Point> c, float x, float z) {
  const Poly& p = mesh.polys[poly];
  if (p.ground && mesh.height_grid) {
    if (auto h = sample(*mesh.height_grid, x, z)) return *h;
  }
  for (uint32_t t = p.detail; t < p.detail + p.ndetail; ++t) {
    const Triangle& tri = mesh.detail[t];
    if (auto h = on_triangle(tri[0], tri[1], tri[2], x, z)) return *h;
  }
  for (size_t i = 1; i + 1 < c.size(); ++i) {
    if (auto h = on_triangle(c[0], c[i], c[i + 1], x, z)) return *h;
  }
  return c.empty() ? 0.0f : c[0][1];
}

float poly_height(const NavMesh& mesh, uint32_t poly, float x, float z) {
  Ring ring;
  ring_of(mesh, poly, ring);
  return surface_height(mesh, poly, ring.span(), x, z);
}

Point closest_point_on_poly(const NavMesh& mesh, uint32_t poly, float x, float z) {
  Ring ring;
  ring_of(mesh, poly, ring);
  const std::span<const Point> c = ring.span();
  const uint32_t n = ring.n;
  bool below = false, above = false;  // the sides of edge_sides, without their list
  for (uint32_t i = 0; i < n; ++i) {
    const Point& v = c[i];
    const Point& w = c[(i + 1) % n];
    // Cross product of the edge with the vector to the point; its sign tells the side of the
    // edge's line.
    const float side = (z - v[2]) * (w[0] - v[0]) - (x - v[0]) * (w[2] - v[2]);
    below = below || side < 0;
    above = above || side > 0;
  }
  // In a convex ring an inside point never has edges on both sides of it, whichever way the ring
  // winds, and a zero on an edge counts for neither. An empty ring also leaves here, so c[0] below
  // exists.
  if (!(below && above)) return {x, surface_height(mesh, poly, c, x, z), z};
  Point best = c[0];
  float best_d = FLT_MAX_F;
  for (uint32_t i = 0; i < n; ++i) {
    const Point& a = c[i];
    const Point& b = c[(i + 1) % n];
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    const float len2 = dx * dx + dz * dz;
    float t = 0;
    // Projects the point onto the edge and clamps to its ends; a zero-length edge keeps t = 0, its
    // first corner. For the edge (2, 0) to (2, 2) and the point (3, 1), t = 2 / 4 = 0.5, which
    // gives (2, 1) at distance 1.
    if (len2 > 0) t = std::clamp(((z - a[2]) * dz + (x - a[0]) * dx) / len2, 0.0f, 1.0f);
    const Point q{a[0] + dx * t, a[1] + (b[1] - a[1]) * t, a[2] + dz * t};
    const float d = std::hypot(q[0] - x, q[2] - z);
    if (d < best_d) {
      best_d = d;
      best = q;
    }
  }
  return best;
}

std::optional<uint32_t> nearest_poly(const NavMesh& mesh, float x, float y, float z, float radius, float window) {
  if (mesh.side == 0) return std::nullopt;
  const float tile = tile_size(mesh.params);
  // Only tiles touched by the square of half-width `radius` are searched. Clamping means a
  // position outside the mesh still searches the border tiles, and the distance test below
  // decides.
  const uint32_t r0 = clamp_tile(z - radius, tile, mesh.side), r1 = clamp_tile(z + radius, tile, mesh.side);
  const uint32_t c0 = clamp_tile(x - radius, tile, mesh.side), c1 = clamp_tile(x + radius, tile, mesh.side);
  std::optional<uint32_t> best;
  float best_score = 0;
  for (uint32_t r = r0; r <= r1; ++r) {
    for (uint32_t c = c0; c <= c1; ++c) {
      const uint64_t t = c + uint64_t{r} * mesh.side;
      for (uint32_t p = mesh.tile_first[t]; p < mesh.tile_first[t + 1]; ++p) {
        const Point q = closest_point_on_poly(mesh, p, x, z);
        const float d = std::hypot(q[0] - x, q[2] - z);
        if (!(d <= radius)) continue;
        const float dy = std::fabs(q[1] - y);
        if (!(dy <= window)) continue;
        // Height counts a quarter as much as ground distance: 1 m away and 2 m up scores 1.5 and
        // beats 1.6 m away on the level.
        const float score = d + 0.25f * dy;
        if (!best || score < best_score) {
          best = p;
          best_score = score;
        }
      }
    }
  }
  return best;
}

std::vector<std::array<float, 4>> poly_bounds(const NavMesh& mesh, uint32_t first, uint32_t end) {
  std::vector<std::array<float, 4>> out;
  for (uint32_t p = first; p < end; ++p) {
    // Starts inside out so that the first valid corner sets both ends. A polygon with no valid
    // coordinate on an axis keeps min above max there.
    std::array<float, 4> b{FLT_MAX_F, FLT_MAX_F, -FLT_MAX_F, -FLT_MAX_F};
    for (const Point& v : corners(mesh, p)) {
      if (!std::isnan(v[0])) {
        b[0] = std::min(b[0], v[0]);
        b[2] = std::max(b[2], v[0]);
      }
      if (!std::isnan(v[2])) {
        b[1] = std::min(b[1], v[2]);
        b[3] = std::max(b[3], v[2]);
      }
    }
    out.push_back(b);
  }
  return out;
}

std::vector<float> edge_sides(std::span<const Point> ring, std::array<float, 2> p, uint32_t first, uint32_t end) {
  std::vector<float> out;
  const size_t n = ring.size();
  // Indices past the ring's length wrap round to its start, and an empty ring gives an empty list
  // instead of a modulo by zero.
  for (uint32_t i = first; i < end && n > 0; ++i) {
    const Point& v = ring[i % n];
    const Point& w = ring[(i + 1) % n];
    out.push_back((p[1] - v[2]) * (w[0] - v[0]) - (p[0] - v[0]) * (w[2] - v[2]));
  }
  return out;
}

// Both directions are listed even for one-way kinds, and repeated links give repeated pairs.
std::vector<std::pair<uint32_t, uint32_t>> linked_pairs(std::span<const Link> links) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  out.reserve(links.size() * 2);
  for (const Link& l : links) {
    out.emplace_back(l.a, l.b);
    out.emplace_back(l.b, l.a);
  }
  return out;
}

}  // namespace navmesh
