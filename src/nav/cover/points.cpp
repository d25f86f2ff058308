// Thinning the probed points on a 1 m cell map, the 16 m bucket grid, and the walk over the points near a spot.
#include <algorithm>
#include <cmath>
#include <limits>

#include "nav/cover/cover.h"
#include <cstdint>

namespace cover {

namespace {

// Truncated to an unsigned 32-bit number: negative and NaN give 0, too large saturates.
uint32_t to_u32(float v) {
  if (!(v > 0)) return 0;
  // The float constant rounds to 2^32, so everything that reaches the cast fits; casting a larger
  // value would be undefined.
  if (v >= 4294967295.0f) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

int32_t to_i32(float v) {
  // The negated comparison also catches NaN, which becomes the minimum.
  if (!(v > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
  if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

uint32_t bucket_of(const CoverPoints& c, const CoverPoint& p) {
  // Multiplying by 0.0625 divides by the 16 m bucket size: with origin 16, x = 50 gives 2.125,
  // column 2. The min keeps saturated values inside the last column.
  const uint32_t bx = std::min(to_u32((p.pos[0] - c.origin_x) * 0.0625f), c.width - 1);
  const uint32_t bz = std::min(to_u32((p.pos[2] - c.origin_z) * 0.0625f), c.height - 1);
  return bz * c.width + bx;  // the grid spans the points of one level: its bucket count fits 32 bits
}

// floor(v) saturated into 0 … limit − 1.
uint32_t clamp_floor(float v, uint32_t limit) {
  const float f = std::floor(v);
  // NaN and negative values give 0. limit must be at least 1, or limit - 1 would wrap; points_near
  // returns early for an empty grid.
  if (!(f > 0)) return 0;
  return static_cast<uint32_t>(std::min(f, static_cast<float>(limit - 1)));
}

}  // namespace

// floor comes before the cast because truncation would put -0.5 in cell 0 instead of -1, making
// that cell two metres wide.
CellKey cell_of(float x, float z) { return {to_i32(std::floor(x)), to_i32(std::floor(z))}; }

bool near_taken(const CellMap& cells, std::span<const CoverPoint> kept, const navmesh::Point& spot) {
  const CellKey c = cell_of(spot[0], spot[2]);
  for (int64_t dz = -1; dz <= 1; ++dz) {
    for (int64_t dx = -1; dx <= 1; ++dx) {
      // Cells saturated at the 32-bit ends would overflow on ± 1, so neighbours are worked out in
      // 64 bits and skipped when out of range.
      const int64_t x = c.x + dx, z = c.z + dz;
      if (x < INT32_MIN || x > INT32_MAX || z < INT32_MIN || z > INT32_MAX) continue;
      auto it = cells.find(CellKey{static_cast<int32_t>(x), static_cast<int32_t>(z)});
      if (it == cells.end()) continue;
      for (uint32_t i : it->second) {
        const navmesh::Point& q = kept[i].pos;
        // Both limits are strict: a point exactly 1 m away does not block the spot, and neither
        // does one straight above on the next floor.
        if (std::hypot(q[0] - spot[0], q[2] - spot[2]) < 1 && std::fabs(q[1] - spot[1]) < 1) return true;
      }
    }
  }
  return false;
}

CoverPoints index(std::vector<CoverPoint> points, uint64_t mesh_hash) {
  CoverPoints c;
  c.mesh_hash = mesh_hash;
  float x0 = std::numeric_limits<float>::infinity(), z0 = x0, x1 = -x0, z1 = -x0;
  for (const CoverPoint& p : points) {
    if (!std::isnan(p.pos[0])) x0 = std::min(x0, p.pos[0]), x1 = std::max(x1, p.pos[0]);
    if (!std::isnan(p.pos[2])) z0 = std::min(z0, p.pos[2]), z1 = std::max(z1, p.pos[2]);
  }
  // Fails when no point has a usable x, leaving origin 0 and width 1.
  if (x0 <= x1) {
    c.origin_x = std::floor(x0 * 0.0625f) * 16;
    // For x from -5 to 40 the origin is -16 and 56 / 16 = 3.5 gives 4 columns. A saturated column
    // number plus 1 wraps to 0, which the max lifts back to 1.
    c.width = std::max(to_u32(std::floor((x1 - c.origin_x) * 0.0625f)) + 1, 1u);
  }
  if (z0 <= z1) {
    c.origin_z = std::floor(z0 * 0.0625f) * 16;
    c.height = std::max(to_u32(std::floor((z1 - c.origin_z) * 0.0625f)) + 1, 1u);
  }
  std::vector<uint32_t> bucket(points.size());
  std::vector<uint32_t> order(points.size());
  for (uint32_t i = 0; i < points.size(); ++i) bucket[i] = bucket_of(c, points[i]), order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return bucket[a] < bucket[b]; });
  c.starts.assign(uint64_t{c.width} * c.height + 1, 0);
  // Counts are stored one place up so that the running sum turns starts[b] into the first point of
  // bucket b. Points in buckets 0, 2 and 2 of three give 0, 1, 0, 2, then 0, 1, 1, 3; bucket 1 is
  // an empty run.
  for (uint32_t b : bucket) ++c.starts[b + 1];
  for (size_t i = 1; i < c.starts.size(); ++i) c.starts[i] += c.starts[i - 1];
  c.points.reserve(points.size());
  for (uint32_t i : order) c.points.push_back(points[i]);
  return c;
}

CoverPoints build(const sim::SolidWorld& solid, const navmesh::NavMesh& mesh, uint32_t workers) {
  std::vector<CoverPoint> kept;
  CellMap cells;
  for (const auto& list : probe_all(solid, mesh, workers)) {
    for (const CoverPoint& c : list) {
      // The first point to arrive wins, so the order of the lists decides which points survive.
      if (near_taken(cells, kept, c.pos)) continue;
      // Must run before the push_back: the current size is the index the point is about to get.
      cells[cell_of(c.pos[0], c.pos[2])].push_back(static_cast<uint32_t>(kept.size()));
      kept.push_back(c);
    }
  }
  return index(std::move(kept), navmesh::mesh_hash(mesh));
}

// The walk keeps a pointer to points, which must outlive it and stay unchanged.
NearWalk points_near(const CoverPoints& points, float x, float z, float radius) {
  NearWalk w{.points = &points, .x = x, .z = z, .radius = radius};
  if (points.points.empty() || points.width == 0 || points.height == 0) return w;
  w.first_col = clamp_floor((x - radius - points.origin_x) * 0.0625f, points.width);
  w.last_col = clamp_floor((x + radius - points.origin_x) * 0.0625f, points.width);
  w.row = clamp_floor((z - radius - points.origin_z) * 0.0625f, points.height);
  w.last_row = clamp_floor((z + radius - points.origin_z) * 0.0625f, points.height);
  w.at = points.starts[uint64_t{w.row} * points.width + w.first_col];
  // Neighbouring columns of a row lie next to each other in points, so one run covers them all.
  // With width 4, row 1 and columns 1 to 2, it goes from starts[5] to starts[7].
  w.end = points.starts[uint64_t{w.row} * points.width + w.last_col + 1];
  w.done = false;
  return w;
}

const CoverPoint* next_near(NearWalk& w) {
  while (!w.done) {
    if (w.at < w.end) {
      // at moves on before the distance test, so the next call resumes after this point. The test
      // is needed because buckets reach beyond the circle.
      const CoverPoint& p = w.points->points[w.at++];
      if (std::hypot(p.pos[0] - w.x, p.pos[2] - w.z) <= w.radius) return &p;
      continue;
    }
    if (w.row >= w.last_row) {
      w.done = true;
      break;
    }
    ++w.row;
    w.at = w.points->starts[uint64_t{w.row} * w.points->width + w.first_col];
    w.end = w.points->starts[uint64_t{w.row} * w.points->width + w.last_col + 1];
  }
  return nullptr;
}

}  // namespace cover
