// Building and querying the obstacle grid. Column and row indices are computed in float, as the grid's
// coordinates are; an index below 0 counts as 0 and one past the last column or row as the last.
#include "sim/obstacle/obstacle_set.h"

#include <algorithm>
#include <cmath>

#include "base/list_room.h"

namespace obstacle {

namespace {

uint64_t cell_index(float offset, uint64_t count) {
  float c = std::floor(offset / CELL_M);
  if (!(c > 0.0f)) return 0;  // also not-a-number
  // `count` must be at least 1, as the unsigned `count - 1` would wrap at 0; `axis_cells` gives no
  // less. Testing before the cast also keeps floats too large for the integer type away from it.
  if (c >= static_cast<float>(count - 1)) return count - 1;
  return static_cast<uint64_t>(c);
}

uint64_t axis_cells(float lo, float hi) {
  // The extra cell gives the upper edge a place of its own: a span of zero needs one cell, and a
  // span of exactly two cells needs three, because its end has index 2. Double precision keeps the
  // difference of two large floats from overflowing.
  double n = std::floor((static_cast<double>(hi) - static_cast<double>(lo)) / CELL_M) + 1.0;
  // Written as a negation so that not-a-number takes the maximum too. What lies beyond a capped
  // axis falls into its last cell through `cell_index`.
  if (!(n < static_cast<double>(MAX_CELLS_PER_AXIS))) return MAX_CELLS_PER_AXIS;
  return std::max<uint64_t>(1, static_cast<uint64_t>(n));
}

struct Cover {
  uint64_t x0, x1, z0, z1;
  // Both ends are inclusive, so a range is empty only when its start passes its end, which a
  // negative radius plus margin can cause. `cells` must ask this first, because the unsigned
  // subtraction would wrap.
  bool empty() const { return x0 > x1 || z0 > z1; }
  uint64_t cells() const { return empty() ? 0 : (x1 - x0 + 1) * (z1 - z0 + 1); }
};

}  // namespace

ObstacleSet build(std::span<const sim::Obstacle> obstacles, float margin_m) {
  std::vector<uint32_t> kept;
  for (size_t i = 0; i < obstacles.size(); ++i) {
    const sim::Obstacle& o = obstacles[i];
    // An obstacle with a non-finite centre or radius is left out of the grid and the wide list, so
    // no query reports it. The stored numbers are indices into the caller's span.
    if (std::isfinite(o.centre.x) && std::isfinite(o.centre.z) && std::isfinite(o.radius)) {
      kept.push_back(static_cast<uint32_t>(i));
    }
  }
  ObstacleSet set;
  if (kept.empty()) return set;

  float min_x = INFINITY, max_x = -INFINITY, min_z = INFINITY, max_z = -INFINITY;
  for (uint32_t i : kept) {
    const sim::Obstacle& o = obstacles[i];
    float r = o.radius + margin_m;
    // Both signs of `r` are tried because a negative sum of radius and margin would swap the two
    // edges.
    min_x = std::min({min_x, o.centre.x - r, o.centre.x + r});
    max_x = std::max({max_x, o.centre.x - r, o.centre.x + r});
    min_z = std::min({min_z, o.centre.z - r, o.centre.z + r});
    max_z = std::max({max_z, o.centre.z - r, o.centre.z + r});
  }
  set.origin_x = min_x;
  set.origin_z = min_z;
  set.nx = axis_cells(min_x, max_x);
  set.nz = axis_cells(min_z, max_z);
  for (uint32_t i : kept) {
    for (const auto& mesh : obstacles[i].meshes)
      if (mesh) set.most_triangles = std::max<uint64_t>(set.most_triangles, mesh->triangles.size());
  }

  auto cover = [&](const sim::Obstacle& o) {
    float r = o.radius + margin_m;
    return Cover{cell_index(o.centre.x - r - set.origin_x, set.nx), cell_index(o.centre.x + r - set.origin_x, set.nx),
                 cell_index(o.centre.z - r - set.origin_z, set.nz), cell_index(o.centre.z + r - set.origin_z, set.nz)};
  };
  std::vector<uint32_t> counts(set.nx * set.nz, 0);
  std::vector<uint32_t> gridded;
  for (uint32_t i : kept) {
    Cover c = cover(obstacles[i]);
    // An obstacle covering too many cells goes to a separate list that each query appends whole,
    // which bounds the grid entries one obstacle can take.
    if (c.cells() > MAX_CELLS_PER_OBSTACLE) {
      set.wide.push_back(i);
      continue;
    }
    gridded.push_back(i);
    for (uint64_t x = c.x0; !c.empty() && x <= c.x1; ++x) {
      for (uint64_t z = c.z0; z <= c.z1; ++z) counts[x * set.nz + z] += 1;
    }
  }
  set.cell_starts.assign(counts.size() + 1, 0);
  // Running sums turn the counts into ranges: cell k owns the items from `cell_starts[k]` up to
  // but not including `cell_starts[k + 1]`. Counts of 2, 0 and 3 give starts of 0, 2, 2 and 5.
  for (size_t k = 0; k < counts.size(); ++k) set.cell_starts[k + 1] = set.cell_starts[k] + counts[k];
  set.cell_items.resize(set.cell_starts.back());
  // Holds the next free slot of each cell, as a copy so that the starts stay intact. The second
  // pass must visit the same cells as the counting pass, or a cell would spill into its
  // neighbour's range.
  std::vector<uint32_t> fill(set.cell_starts.begin(), set.cell_starts.end() - 1);
  for (uint32_t i : gridded) {
    Cover c = cover(obstacles[i]);
    for (uint64_t x = c.x0; !c.empty() && x <= c.x1; ++x) {
      for (uint64_t z = c.z0; z <= c.z1; ++z) set.cell_items[fill[x * set.nz + z]++] = i;
    }
  }
  return set;
}

// Every item of every cell and the wide ones: a query never lists more before the duplicates go.
void give_query_room(const ObstacleSet& set, std::vector<uint32_t>& out) {
  base::ensure_room(out, set.cell_items.size() + set.wide.size());
}

void query(const ObstacleSet& set, sim::Vec3 start, sim::Vec3 delta, std::vector<uint32_t>& out) {
  // Cleared before the finite check, so a segment with a non-finite end gives an empty list and
  // not the previous answer.
  out.clear();
  float x0 = start.x, z0 = start.z;
  float x1 = start.x + delta.x, z1 = start.z + delta.z;
  if (!std::isfinite(x0) || !std::isfinite(z0) || !std::isfinite(x1) || !std::isfinite(z1)) return;
  // Swaps whole ends so that the columns run upwards in x. The z values may still fall along the
  // way, hence the min and max per column.
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(z0, z1);
  }
  // The z of the segment at x, its parameter clamped to [0, 1]; the first end's z when that is not a number.
  auto z_at = [&](float x) {
    float t = (x - x0) / (x1 - x0);
    if (std::isnan(t)) return z0;
    t = std::clamp(t, 0.0f, 1.0f);
    return z0 + t * (z1 - z0);
  };
  // A caller's kept list takes its room on its first query.
  give_query_room(set, out);
  uint64_t c0 = cell_index(x0 - set.origin_x, set.nx);
  uint64_t c1 = cell_index(x1 - set.origin_x, set.nx);
  for (uint64_t c = c0; c <= c1; ++c) {
    float near_edge = set.origin_x + static_cast<float>(c) * CELL_M;
    // The columns holding the segment's ends use the exact end z; at other edges z is taken
    // slightly outside the column, so rounding at the border does not lose a row.
    float entry = c == c0 ? z0 : z_at(near_edge - QUERY_WIDEN_M);
    float leave = c == c1 ? z1 : z_at(near_edge + CELL_M + QUERY_WIDEN_M);
    uint64_t r0 = cell_index(std::min(entry, leave) - QUERY_WIDEN_M - set.origin_z, set.nz);
    uint64_t r1 = cell_index(std::max(entry, leave) + QUERY_WIDEN_M - set.origin_z, set.nz);
    // The cells of one column lie next to each other, so rows `r0` to `r1` form a single slice.
    // The `+ 1` takes the end of row `r1`, which exists even for the last cell because the starts
    // hold one extra entry.
    uint32_t from = set.cell_starts[c * set.nz + r0];
    uint32_t to = set.cell_starts[c * set.nz + r1 + 1];
    out.insert(out.end(), set.cell_items.begin() + from, set.cell_items.begin() + to);
  }
  out.insert(out.end(), set.wide.begin(), set.wide.end());
  if (out.size() >= 2) {
    // An obstacle appears once for each visited cell it covers. Sorting brings the repeats
    // together, as `unique` needs, and leaves the result in ascending index order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
}

}  // namespace obstacle
