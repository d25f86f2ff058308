// The point lookups of the query world: containment in a polygon's outline, the candidates of a point's tile,
// locating a ground position and the polygons near a point.
#include "nav/query/query.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>

#include "base/list_room.h"
#include "base/numbers.h"
#include "nav/navmesh/lookups.h"

namespace query {

bool contains(const NavQuery& q, uint32_t poly, float x, float z) {
  const navmesh::NavMesh& mesh = *q.mesh;
  const navmesh::Poly& p = mesh.polys[poly];
  bool below = false, above = false;
  for (uint32_t i = 0; i < p.n; ++i) {
    const Point& a = mesh.verts[mesh.idx[p.first + i]];
    const Point& b = mesh.verts[mesh.idx[p.first + (i + 1) % p.n]];
    const float d = (z - a[2]) * (b[0] - a[0]) - (x - a[0]) * (b[2] - a[2]);
    if (d < -0.0001f) below = true;
    if (d > 0.0001f) above = true;
  }
  return !(below && above);
}

std::vector<uint32_t> candidates(const NavQuery& q, float x, float z) {
  const navmesh::NavMesh& mesh = *q.mesh;
  const float t = navmesh::tile_size(mesh.params);
  const float tx = std::floor(x / t), tz = std::floor(z / t);
  const auto side = static_cast<float>(mesh.side);
  std::vector<uint32_t> out;
  if (!(tx >= 0 && tx < side && tz >= 0 && tz < side)) return out;
  const uint64_t tile = static_cast<uint64_t>(tz) * mesh.side + static_cast<uint64_t>(tx);
  for (uint32_t p = mesh.tile_first[tile]; p < mesh.tile_first[tile + 1]; ++p) {
    if (contains(q, p, x, z)) out.push_back(p);
  }
  return out;
}

uint32_t choose_lowest(const NavQuery& q, std::span<const uint32_t> found, float x, float z) {
  uint32_t best = found[0];
  float best_h = navmesh::poly_height(*q.mesh, best, x, z);
  for (size_t i = 1; i < found.size(); ++i) {
    const float h = navmesh::poly_height(*q.mesh, found[i], x, z);
    // Total order of floats; the earlier candidate stays on equal heights.
    if (std::strong_order(h, best_h) < 0) best = found[i], best_h = h;
  }
  return best;
}

std::optional<uint32_t> locate(const NavQuery& q, float x, float z) {
  // One walk over the point's tile in the order of candidates(): the first ground polygon, else the lowest.
  const navmesh::NavMesh& mesh = *q.mesh;
  const float t = navmesh::tile_size(mesh.params);
  const float tx = std::floor(x / t), tz = std::floor(z / t);
  const auto side = static_cast<float>(mesh.side);
  if (!(tx >= 0 && tx < side && tz >= 0 && tz < side)) return std::nullopt;
  const uint64_t tile = static_cast<uint64_t>(tz) * mesh.side + static_cast<uint64_t>(tx);
  std::optional<uint32_t> lowest;
  float lowest_h = 0;
  for (uint32_t p = mesh.tile_first[tile]; p < mesh.tile_first[tile + 1]; ++p) {
    if (!contains(q, p, x, z)) continue;
    if (mesh.polys[p].ground) return p;
    const float h = navmesh::poly_height(mesh, p, x, z);
    // Total order of floats; the earlier candidate stays on equal heights.
    if (!lowest || std::strong_order(h, lowest_h) < 0) lowest = p, lowest_h = h;
  }
  return lowest;
}

namespace {

inline constexpr uint32_t ANY_ISLAND = 0xFFFFFFFF;

// Visits the polygons (of the island, unless ANY_ISLAND) of the tiles that the radius round (x, z) touches whose
// nearest point lies within the radius, with that point and its ground distance.
template <class Visit>
void visit_near(const NavQuery& q, float x, float z, float radius, uint32_t island, Visit visit) {
  const navmesh::NavMesh& mesh = *q.mesh;
  if (mesh.side == 0) return;
  const float t = navmesh::tile_size(mesh.params);
  auto tile_of = [&](float v) {
    return std::clamp<int32_t>(base::saturate_cast<int32_t>(std::floor(v / t)), 0, static_cast<int32_t>(mesh.side) - 1);
  };
  for (int32_t tz = tile_of(z - radius); tz <= tile_of(z + radius); ++tz) {
    for (int32_t tx = tile_of(x - radius); tx <= tile_of(x + radius); ++tx) {
      const uint64_t tile = static_cast<uint64_t>(tz) * mesh.side + static_cast<uint64_t>(tx);
      for (uint32_t p = mesh.tile_first[tile]; p < mesh.tile_first[tile + 1]; ++p) {
        if (island != ANY_ISLAND && q.island[p] != island) continue;
        const NearPoly near{.poly = p, .nearest = navmesh::closest_point_on_poly(mesh, p, x, z)};
        const float d = std::hypot(near.nearest[0] - x, near.nearest[2] - z);
        if (d <= radius) visit(near, d);
      }
    }
  }
}

// The order of the near lists: ground distance (floats in their total order), then polygon. A total order, so a
// plain sort (which needs no buffer) and a selection give what a stable sort would.
bool nearer(float da, uint32_t pa, float db, uint32_t pb) {
  const auto order = std::strong_order(da, db);
  return order != 0 ? order < 0 : pa < pb;
}

void near_search(const NavQuery& q, float x, float z, float radius, uint64_t count, uint32_t island,
                 std::vector<NearPoly>& out) {
  out.clear();
  // Room for every polygon: a kept list that first meets a crowded spot late in the round takes none.
  base::ensure_room(out, q.mesh->polys.size());
  visit_near(q, x, z, radius, island, [&](const NearPoly& near, float) { out.push_back(near); });
  auto distance = [&](const NearPoly& n) { return std::hypot(n.nearest[0] - x, n.nearest[2] - z); };
  std::sort(out.begin(), out.end(), [&](const NearPoly& a, const NearPoly& b) {
    return nearer(distance(a), a.poly, distance(b), b.poly);
  });
  if (out.size() > count) out.resize(static_cast<size_t>(count));
}

}  // namespace

size_t nearest_few(const NavQuery& q, float x, float z, float radius, std::span<NearPoly> out) {
  std::array<float, NEAREST_FEW_MAX> distances{};  // beside `out`: callers ask for a handful
  const size_t cap = std::min(out.size(), distances.size());
  size_t n = 0;
  visit_near(q, x, z, radius, ANY_ISLAND, [&](const NearPoly& near, float d) {
    if (n == cap && (cap == 0 || !nearer(d, near.poly, distances[n - 1], out[n - 1].poly))) return;
    size_t at = n < cap ? n++ : n - 1;  // a full list drops its last
    for (; at > 0 && nearer(d, near.poly, distances[at - 1], out[at - 1].poly); --at) {
      out[at] = out[at - 1];
      distances[at] = distances[at - 1];
    }
    out[at] = near;
    distances[at] = d;
  });
  return n;
}

std::optional<NearPoly> nearest_in_window(const NavQuery& q, float x, float z, float radius,
                                          const HeightWindow& window) {
  std::optional<NearPoly> best;
  float best_d = 0;
  visit_near(q, x, z, radius, ANY_ISLAND, [&](const NearPoly& near, float d) {
    const float rise = near.nearest[1] - window.y;
    if (!(rise >= -window.below && rise <= window.above)) return;
    if (!best || nearer(d, near.poly, best_d, best->poly)) best = near, best_d = d;
  });
  return best;
}

std::vector<NearPoly> polys_near(const NavQuery& q, float x, float z, float radius, uint64_t count) {
  std::vector<NearPoly> out;
  near_search(q, x, z, radius, count, ANY_ISLAND, out);
  return out;
}

std::vector<NearPoly> polys_near_with(const NavQuery& q, float x, float z, float radius, uint64_t count,
                                      uint32_t island) {
  std::vector<NearPoly> out;
  polys_near_with(q, x, z, radius, count, island, out);
  return out;
}

void polys_near(const NavQuery& q, float x, float z, float radius, uint64_t count, std::vector<NearPoly>& out) {
  near_search(q, x, z, radius, count, ANY_ISLAND, out);
}

void polys_near_with(const NavQuery& q, float x, float z, float radius, uint64_t count, uint32_t island,
                     std::vector<NearPoly>& out) {
  // Island numbers count from 1 and never reach ANY_ISLAND, so the sentinel asks for no island test only here.
  if (island == ANY_ISLAND) {
    out.clear();
    return;
  }
  near_search(q, x, z, radius, count, island, out);
}

void islands_near(const NavQuery& q, float x, float z, float radius, std::vector<uint32_t>& out) {
  out.clear();
  for (;;) {
    bool found = false;
    float best_d = 0;
    uint32_t best_poly = 0;
    visit_near(q, x, z, radius, ANY_ISLAND, [&](const NearPoly& near, float d) {
      if (std::find(out.begin(), out.end(), q.island[near.poly]) != out.end()) return;
      if (!found || nearer(d, near.poly, best_d, best_poly)) found = true, best_d = d, best_poly = near.poly;
    });
    if (!found) return;
    out.push_back(q.island[best_poly]);
  }
}

}  // namespace query
