// The grid's step rule, its straight reach tests and its distance fields. Every walk here is bounded by the
// grid: a traversal takes at most 4 × side steps, a sampled stretch at most 4 × side samples, a flood's disc at
// most the grid's side in cells, whatever radius or length a caller hands in.
#include "bots/body/grid_graph.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "bots/body/grid_internal.h"

namespace paths {

namespace {

// A point in cell units as its cell, or none when it lies outside (NaN included).
std::optional<Cell> unit_cell(const GridGraph& g, double x, double z) {
  // The floors are range-checked before the cast, because converting a double outside int64_t's
  // range is undefined. The test is a negated conjunction, so a NaN, which fails each comparison,
  // also gives none.
  const double cx = std::floor(x), cz = std::floor(z);
  if (!(cx >= 0 && cz >= 0 && cx < double(g.side) && cz < double(g.side))) return std::nullopt;
  return Cell{int64_t(cx), int64_t(cz)};
}

// A field shorter than the grid reads as unreached past its end, so descend can take a caller's
// span of any length.
uint16_t value_at(std::span<const uint16_t> field, uint32_t i) {
  return i < field.size() ? field[i] : body::FIELD_UNREACHED;
}

}  // namespace

// Tests one step to a neighbour; c itself must lie inside the grid, since its closed sides are
// looked up unchecked. A diagonal needs both cells beside it free and no closed side on any of the
// four cells, so a way never cuts a corner.
bool grid_step(const GridGraph& g, Cell c, int dx, int dy) {
  const Cell to{c.column + dx, c.row + dy};
  if (!g.inside(to) || !g.free(to)) return false;
  if (dx != 0 && dy != 0) {
    const Cell beside_x{c.column + dx, c.row}, beside_y{c.column, c.row + dy};
    if (!g.free(beside_x) || !g.free(beside_y)) return false;
    return g.closed_sides[g.index(c)] == 0 && g.closed_sides[g.index(to)] == 0 &&
           g.closed_sides[g.index(beside_x)] == 0 && g.closed_sides[g.index(beside_y)] == 0;
  }
  // The side between two cells can be marked from either cell, so both are asked. A step to +x is
  // refused by CLOSED_HIGH_X on c or by CLOSED_LOW_X on the cell entered.
  const uint8_t toward = dx < 0 ? CLOSED_LOW_X : dx > 0 ? CLOSED_HIGH_X : dy < 0 ? CLOSED_LOW_Z : CLOSED_HIGH_Z;
  const uint8_t back = dx < 0 ? CLOSED_HIGH_X : dx > 0 ? CLOSED_LOW_X : dy < 0 ? CLOSED_HIGH_Z : CLOSED_LOW_Z;
  return (g.closed_sides[g.index(c)] & toward) == 0 && (g.closed_sides[g.index(to)] & back) == 0;
}

// Walks the line from a to b cell by cell, crossing whichever side comes next and asking grid_step
// at each crossing. Points are in cell units, metres halved, as GridGraph::reach passes them.
bool reach_cells(const GridGraph& g, GroundPoint a, GroundPoint b) {
  const auto start = unit_cell(g, a[0], a[1]);
  if (!start || !g.free(*start)) return false;
  const double fx = std::floor(double(b[0])), fz = std::floor(double(b[1]));
  if (!(std::isfinite(fx) && std::isfinite(fz))) return false;
  // A far end is pulled to just outside the grid, −1 or side, which keeps the cast defined. No
  // cell inside equals it, so such a walk ends in false.
  const Cell end{int64_t(std::clamp(fx, -1.0, double(g.side))), int64_t(std::clamp(fz, -1.0, double(g.side)))};
  if (end == *start) return true;
  const double dx = double(b[0]) - double(a[0]), dz = double(b[1]) - double(a[1]);
  const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  const int sz = dz > 0 ? 1 : dz < 0 ? -1 : 0;
  Cell at = *start;
  const double inf = INFINITY;
  // next_x and next_z are the fractions of the line at which the next column and row border is
  // met. From x = 0.5 to 2.5, dx is 2: the first border comes at 0.25 and, with step_x 0.5, the
  // second at 0.75. An axis without movement stays at infinity and never comes first.
  double next_x = sx > 0 ? (double(at.column) + 1 - a[0]) / dx : sx < 0 ? (double(at.column) - a[0]) / dx : inf;
  double next_z = sz > 0 ? (double(at.row) + 1 - a[1]) / dz : sz < 0 ? (double(at.row) - a[1]) / dz : inf;
  const double step_x = sx != 0 ? std::fabs(1 / dx) : inf, step_z = sz != 0 ? std::fabs(1 / dz) : inf;
  for (uint64_t steps = 0; steps < 4 * g.side; ++steps) {
    // A tie, where the line runs through a corner, takes the row step first. From (0.5, 0.5) to
    // (1.5, 1.5) the walk passes column 0, row 1, and that cell must be free, not the one at
    // column 1, row 0.
    if (next_z > next_x) {
      if (!grid_step(g, at, sx, 0)) return false;
      at.column += sx;
      next_x += step_x;
    } else {
      if (sz == 0 || !grid_step(g, at, 0, sz)) return false;
      at.row += sz;
      next_z += step_z;
    }
    if (at == end) return true;
  }
  return false;
}

// Samples the line, in metres, at most 1 m apart unless the cap on samples applies. Only blocked
// cells count here, not closed sides, and samples outside the grid are passed over.
bool reach_toward(const GridGraph& g, GroundPoint from, GroundPoint to, float skip_m) {
  const double dx = double(to[0]) - from[0], dz = double(to[1]) - from[1];
  const double d = std::hypot(dx, dz);
  if (!std::isfinite(d)) return false;
  // Nothing left beyond the skip: as on the mesh, the ground is not looked at.
  if (double(skip_m) >= d) return true;
  const uint64_t cap = std::max<uint64_t>(4 * g.side, 1);
  // A length of 3.2 m gives 4 samples 0.8 m apart, at 0, 0.8, 1.6 and 2.4 m; with a skip of 2 m
  // only the last is tested. The end itself is looked at after the loop.
  const uint64_t n = std::ceil(d) >= double(cap) ? cap : std::max<uint64_t>(uint64_t(std::ceil(d)), 1);
  for (uint64_t i = 0; i < n; ++i) {
    const double t = double(i) / double(n);
    if (double(skip_m) > d * t) continue;
    const auto c = g.cell_of(float(from[0] + dx * t), float(from[1] + dz * t));
    if (c && !g.free(*c)) return false;
  }
  const auto end = g.cell_of(to[0], to[1]);
  return !end || g.free(*end);
}

// Spreads costs outward from a disc of free cells with a ring of 16 buckets in place of a heap. A
// step adds 10 or 14, so waiting costs lie at most 14 above the current one and two different
// costs never share a bucket.
DistanceField flood(const GridGraph& g, float x, float z, float radius) {
  DistanceField field(g.side * g.side, body::FIELD_UNREACHED);
  const auto centre = g.cell_of(x, z);
  if (!centre) return field;
  std::vector<uint32_t> buckets[16];
  std::vector<uint32_t> current;
  uint64_t waiting = 0;
  // A NaN radius seeds the centre cell alone, if free. One of −2 or less gives r = −1, so the
  // loops seed nothing and the whole field stays unreached.
  const double reach =
      std::isnan(radius) ? 0.0 : std::clamp(std::ceil(double(radius) * 0.5), -1.0, double(g.side));
  const auto r = int64_t(reach);
  const double limit = (double(radius) + 2) * (double(radius) + 2);
  for (int64_t i = -r; i <= r; ++i) {
    for (int64_t j = -r; j <= r; ++j) {
      if (double(4 * i * i + 4 * j * j) > limit) continue;
      const Cell c{centre->column + i, centre->row + j};
      if (!g.inside(c) || !g.free(c)) continue;
      field[g.index(c)] = 0;
      buckets[0].push_back(g.index(c));
      ++waiting;
    }
  }
  for (uint32_t cost = 0; waiting > 0 && cost < body::FIELD_UNREACHED; ++cost) {
    // The bucket is emptied before its cells expand; their neighbours land 10 or 14 buckets
    // further on, never in this one.
    current.swap(buckets[cost % 16]);
    buckets[cost % 16].clear();
    waiting -= current.size();
    for (const uint32_t i : current) {
      if (field[i] != cost) continue;  // improved since it was put here
      const Cell c = g.cell(i);
      for (int k = 0; k < 8; ++k) {
        if (!grid_step(g, c, STEP_DX[k], STEP_DY[k])) continue;
        const uint32_t next = cost + STEP_COST[k];
        const uint32_t n = g.index({c.column + STEP_DX[k], c.row + STEP_DY[k]});
        // Costs from FIELD_UNREACHED up are not stored, so the narrowing to 16 bits loses nothing
        // and cells that far away stay unreached.
        if (next < body::FIELD_UNREACHED && next < field[n]) {
          field[n] = uint16_t(next);
          buckets[next % 16].push_back(n);
          ++waiting;
        }
      }
    }
    current.clear();
  }
  return field;
}

// Follows the field downhill from the start, stepping to the lowest neighbour until the value is
// within stop_m, and returns the centre of the cell where it halts.
std::optional<GroundPoint> descend(const GridGraph& g, std::span<const uint16_t> field, float x, float z,
                                   float stop_m) {
  auto at = g.cell_of(x, z);
  if (!at) return std::nullopt;
  if (!g.free(*at)) at = ring_search(g, *at);
  if (!at) return std::nullopt;
  // Ten cost units stand for one 2 m step, so one unit is 0.2 m: a stop_m of 4 gives a threshold
  // of about 20.
  const auto threshold = base::saturate_cast<uint32_t>(stop_m / 0.2f);
  if (value_at(field, g.index(*at)) == body::FIELD_UNREACHED) return std::nullopt;
  for (uint64_t steps = 0; steps < 4 * g.side; ++steps) {
    const uint16_t v = value_at(field, g.index(*at));
    if (v <= threshold) break;
    std::optional<Cell> best;
    uint16_t best_value = body::FIELD_UNREACHED;
    for (int k = 0; k < 8; ++k) {
      if (!grid_step(g, *at, STEP_DX[k], STEP_DY[k])) continue;
      const Cell n{at->column + STEP_DX[k], at->row + STEP_DY[k]};
      const uint16_t nv = value_at(field, g.index(n));
      // Equal values go to the lower row, then the lower column, so the choice doesn't depend on
      // the order of the eight steps.
      const bool better = !best || nv < best_value ||
                          (nv == best_value && (n.row < best->row || (n.row == best->row && n.column < best->column)));
      if (better) {
        best = n;
        best_value = nv;
      }
    }
    if (!best) return std::nullopt;
    // Only strictly falling values are followed, so the walk can't circle; at a local low it stops
    // and that cell is the answer.
    if (best_value >= v) break;
    at = best;
  }
  return GroundPoint{2.0f * float(at->column) + 1.0f, 2.0f * float(at->row) + 1.0f};
}

bool GridGraph::reach(GroundPoint from, GroundPoint to) const {
  return reach_cells(*this, {from[0] * 0.5f, from[1] * 0.5f}, {to[0] * 0.5f, to[1] * 0.5f});
}
bool GridGraph::reach_from_point(body::WorldPoint from, GroundPoint to) const { return reach({from[0], from[2]}, to); }
bool GridGraph::reach_toward(GroundPoint from, GroundPoint to, float skip_m) const {
  return paths::reach_toward(*this, from, to, skip_m);
}
bool GridGraph::reach_toward_from_point(body::WorldPoint from, GroundPoint to, float skip_m) const {
  return paths::reach_toward(*this, {from[0], from[2]}, to, skip_m);
}
DistanceField GridGraph::flood_from(float x, float z, float radius) const { return flood(*this, x, z, radius); }
void GridGraph::flood_from(float x, float z, float radius, body::FieldScratch&, DistanceField& out) const {
  out = flood(*this, x, z, radius);
}
std::optional<GroundPoint> GridGraph::descend_field(std::span<const uint16_t> field, float x, float z,
                                                    float stop_m) const {
  return descend(*this, field, x, z, stop_m);
}

}  // namespace paths
