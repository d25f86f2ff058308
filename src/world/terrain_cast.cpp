// The segment cast against the terrain surface: a cell-by-cell walk along the segment's ground projection that
// tests the two triangles of each grid cell it crosses and confirms the first hit against the exact surface.
// 32-bit floats throughout unless a step says otherwise; nothing is allocated.
#include "world/terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/numbers.h"
#include "world/terrain_internal.h"

namespace terrain {
namespace {

using base::Vec3f;

constexpr float INF = std::numeric_limits<float>::infinity();

// A segment starting more cells than this outside the grid has its walk begin where it reaches the grid's
// edge. Walking every outside cell of such a segment (one from 10^30 m away) would take practically forever;
// no segment of a real level starts this far out (64 km at 1 m cells), so nothing real takes this path.
constexpr uint64_t FAR_CELLS = 65536;

bool finite(Vec3f v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

uint64_t abs_diff(int64_t a, int64_t b) {
  // Unsigned subtraction gives the exact distance even across the whole signed range.
  return a > b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b) : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

uint64_t add_saturate(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

struct Cell {
  const world::World& world;
  float c;    // cell side [m], 32-bit
  int64_t t;  // column
  int64_t o;  // row

  // Grid corner (i, j) as a point: (i × c, height narrowed to 32-bit, j × c).
  Vec3f corner(int64_t i, int64_t j) const {
    double h = sample_height(world, static_cast<uint64_t>(i), static_cast<uint64_t>(j));
    return {static_cast<float>(i) * c, static_cast<float>(h), static_cast<float>(j) * c};
  }
};

// The point where the segment enters the plane of triangle (a, b, c) from above, if it does at a positive
// distance along the segment. The caller checks that the point lies in the triangle's half of the cell.
std::optional<Vec3f> plane_hit(Vec3f a, Vec3f b, Vec3f c, Vec3f s, Vec3f d) {
  Vec3f n = cross(b - a, c - a);
  // The second triangle of each cell has its corners in the other turning sense, so its cross product points
  // down, and a falling segment would pass through half of the ground. The normal is turned up; negating it is
  // exact, so the hit point is the same as with the other sense.
  if (n.y < 0) n = {-n.x, -n.y, -n.z};
  float sq = dot(n, n);
  if (std::fabs(sq - 1.0f) >= 0x1p-23f) {
    if (sq >= 0x1p-23f) {
      float len = std::sqrt(sq);
      n = {n.x / len, n.y / len, n.z / len};
    } else {
      n = {};
    }
  }
  float dn = dot(n, d);
  if (!(dn < 0)) return std::nullopt;
  float lambda = -(dot(n, s) - dot(n, a)) / dn;
  if (!(lambda > 0)) return std::nullopt;
  return s + d * lambda;
}

// How many cells column (or row) i lies outside 0 to last.
uint64_t outside_by(int64_t i, int64_t last) { return i < 0 ? abs_diff(i, 0) : i > last ? abs_diff(i, last) : 0; }

// The cell where a segment starting far outside the grid reaches the band of cells from -1 to last + 1 on both
// axes, or none when it never does within its length. The entry is clamped to that band: at such distances
// 32-bit coordinates are too coarse to place it any better.
std::optional<std::pair<int64_t, int64_t>> far_start(float a, float b, float gx, float gz, int64_t t, int64_t o,
                                                      int64_t last) {
  float enter = 0;  // segment parameter where both axes are inside the band
  auto axis = [&](int64_t i, float pos, float g) {
    if (i < 0 && g > 0) enter = std::max(enter, (-1 - pos) / g);
    if (i > last && g < 0) enter = std::max(enter, (static_cast<float>(last) + 2 - pos) / g);
    // Moving away, or not moving: the walk's own test ends it at once.
  };
  axis(t, a, gx);
  axis(o, b, gz);
  if (!(enter <= 1)) return std::nullopt;
  if (enter == 0) return std::pair{t, o};
  // Both axes move on to the entry; one that has passed the band on its way is clamped to its far side, where
  // the walk sees it heading away and stops.
  auto at = [&](float pos, float g) {
    return std::clamp(base::saturate_cast<int64_t>(std::floor(pos + enter * g)), int64_t{-1}, last + 1);
  };
  return std::pair{at(a, gx), at(b, gz)};
}

// Tests the two triangles of a cell in their fixed order; the first one hit gives the point.
std::optional<Vec3f> cell_hit(const Cell& cell, Vec3f s, Vec3f d) {
  int64_t t = cell.t, o = cell.o;
  bool even = (t + o) % 2 == 0;
  auto in_cell = [&](Vec3f p, float& u, float& v) {
    u = p.x / cell.c - static_cast<float>(t);
    v = p.z / cell.c - static_cast<float>(o);
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
  };
  float u, v;
  if (even) {
    if (auto p = plane_hit(cell.corner(t, o), cell.corner(t, o + 1), cell.corner(t + 1, o + 1), s, d)) {
      if (in_cell(*p, u, v) && u <= v) return p;
    }
    if (auto p = plane_hit(cell.corner(t, o), cell.corner(t + 1, o), cell.corner(t + 1, o + 1), s, d)) {
      if (in_cell(*p, u, v) && u >= v) return p;
    }
  } else {
    if (auto p = plane_hit(cell.corner(t, o), cell.corner(t, o + 1), cell.corner(t + 1, o), s, d)) {
      if (in_cell(*p, u, v) && u <= 1 - v) return p;
    }
    if (auto p = plane_hit(cell.corner(t + 1, o + 1), cell.corner(t, o + 1), cell.corner(t + 1, o), s, d)) {
      if (in_cell(*p, u, v) && u >= 1 - v) return p;
    }
  }
  return std::nullopt;
}

// Confirms a triangle hit against the exact surface: the segment must run into the tangent plane there and end
// on or below it. A refused hit ends the cast; later cells are not tried.
std::optional<world::TerrainHit> confirm(const world::World& w, Vec3f hit, Vec3f s, Vec3f d) {
  auto exact = height_at(w, hit.x, hit.z);
  if (!exact) return std::nullopt;
  Vec3f normal = slope_normal(w, *exact);
  if (!(static_cast<double>(dot(d, normal)) < -0.00001)) return std::nullopt;
  if (!(dot((s + d) - hit, normal) <= 0)) return std::nullopt;
  return world::TerrainHit{.point = hit, .normal = normal};
}

}  // namespace

std::optional<world::TerrainHit> cast_segment(const world::World& w, Vec3f s, Vec3f d) {
  if (w.res < 2) return std::nullopt;
  if (!finite(s) || !finite(d)) return std::nullopt;

  float c = static_cast<float>(w.world_size / static_cast<double>(w.res));
  float a = s.x / c, b = s.z / c, gx = d.x / c, gz = d.z / c;
  auto t = base::saturate_cast<int64_t>(std::floor(a));
  auto o = base::saturate_cast<int64_t>(std::floor(b));
  auto te = base::saturate_cast<int64_t>(std::floor(a + gx));
  auto oe = base::saturate_cast<int64_t>(std::floor(b + gz));

  uint64_t limit = add_saturate(add_saturate(abs_diff(te, t), abs_diff(oe, o)), 2);
  auto last = static_cast<int64_t>(w.res - 2);  // the last cell's column and row
  if (outside_by(t, last) > FAR_CELLS || outside_by(o, last) > FAR_CELLS) {
    auto start = far_start(a, b, gx, gz, t, o, last);
    if (!start) return std::nullopt;
    t = start->first;
    o = start->second;
  }

  // The classic cell-by-cell traversal: tx and tz are the segment parameters of the next column and row
  // crossings, dx and dz the parameter length of one cell along each axis.
  int64_t step_x = gx > 0 ? 1 : -1;
  int64_t step_z = gz > 0 ? 1 : -1;
  float tx = gx != 0 ? (static_cast<float>(t) + (gx > 0 ? 1.0f : 0.0f) - a) / gx : INF;
  float tz = gz != 0 ? (static_cast<float>(o) + (gz > 0 ? 1.0f : 0.0f) - b) / gz : INF;
  float dx = gx != 0 ? 1 / std::fabs(gx) : INF;
  float dz = gz != 0 ? 1 / std::fabs(gz) : INF;

  for (uint64_t visited = 1;; ++visited) {
    if (visited > limit) return std::nullopt;
    bool x_in = t >= 0 && t <= last;
    bool z_in = o >= 0 && o <= last;
    if (x_in && z_in) {
      if (auto hit = cell_hit(Cell{.world = w, .c = c, .t = t, .o = o}, s, d)) return confirm(w, *hit, s, d);
    } else {
      // Outside the grid and not heading back to it on some axis: no later cell can be tested. Stopping here
      // gives the same answer as walking on, and keeps the column and row far from overflowing.
      // (A zero step along an axis never moves on that axis.)
      if ((t < 0 && gx <= 0) || (t > last && gx >= 0)) return std::nullopt;
      if ((o < 0 && gz <= 0) || (o > last && gz >= 0)) return std::nullopt;
    }
    if (t == te && o == oe) return std::nullopt;
    if (tx > 1 && tz > 1) return std::nullopt;
    if (tz > tx) {
      t += step_x;
      tx += dx;
    } else {
      o += step_z;
      tz += dz;
    }
  }
}

}  // namespace terrain
