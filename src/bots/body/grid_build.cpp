// Building the grid graph from a byte grid of 1 m cells, its water marks and its lookups that need no walk. A
// partly blocked 2 × 2 block becomes a free cell only when one free component of it opens onto at least two
// sides; the other sides are closed to every step. Regions are numbered in cell order, so the same source gives
// the same graph on every system.
#include "bots/body/grid_graph.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "bots/body/grid_internal.h"
#include "sim/env_switches.h"

namespace paths {

namespace {

// Row-major lookup that does not check x against the width: an x at or past it would read from a
// following row, so callers keep x below the width.
uint8_t source_byte(const ByteGrid& s, uint64_t x, uint64_t y) {
  const uint64_t i = y * s.width + x;
  return i < s.cells.size() ? s.cells[i] : 0;
}

// The result for one block that can be opened; build_graph copies its parts into closed_sides and
// sub_points under the cell's index.
struct PartCell {
  uint32_t cell = 0;
  uint8_t closed = 0;
  GroundPoint point{};
};

// The first free component of the block that opens onto two sides or more, if any.
std::optional<PartCell> open_part(const ByteGrid& s, uint64_t column, uint64_t row, uint32_t cell) {
  // The four bytes of the block are numbered k = 0 to 3, with bit 0 the x offset and bit 1 the y
  // offset, so k = 2 is (x0, y0 + 1).
  const uint64_t x0 = 2 * column, y0 = 2 * row;
  const auto bx = [&](int k) { return x0 + uint64_t(k & 1); };
  const auto by = [&](int k) { return y0 + uint64_t(k >> 1); };
  bool labelled[4] = {false, false, false, false};
  // Each pass floods one component from the lowest unlabelled free byte. Diagonal bytes do not
  // connect, so a block with only bytes 0 and 3 free has two components, each judged on its own.
  for (;;) {
    int seed = -1;
    for (int k = 0; k < 4 && seed < 0; ++k) {
      if (!labelled[k] && source_byte(s, bx(k), by(k)) == 0) seed = k;
    }
    // Every component has been tried, or the block had no free byte at all: the cell stays
    // blocked.
    if (seed < 0) return std::nullopt;
    // Four entries are enough, because a byte is labelled before it is pushed and so enters the
    // stack at most once.
    int stack[4];
    int top = 0;
    int members[4];
    int count = 0;
    labelled[seed] = true;
    stack[top++] = seed;
    while (top > 0) {
      const int k = stack[--top];
      members[count++] = k;
      // Inside the block: x − 1, x + 1, y − 1, y + 1.
      const int kx = k & 1, ky = k >> 1;
      const int nx[4] = {kx - 1, kx + 1, kx, kx};
      const int ny[4] = {ky, ky, ky - 1, ky + 1};
      for (int d = 0; d < 4; ++d) {
        if (nx[d] < 0 || nx[d] > 1 || ny[d] < 0 || ny[d] > 1) continue;
        const int n = ny[d] * 2 + nx[d];
        if (!labelled[n] && source_byte(s, bx(n), by(n)) == 0) {
          labelled[n] = true;
          stack[top++] = n;
        }
      }
    }
    uint8_t open = 0;
    double sum_x = 0, sum_z = 0;
    for (int m = 0; m < count; ++m) {
      const int k = members[m];
      const int64_t x = int64_t(bx(k)), y = int64_t(by(k));
      const int kx = k & 1, ky = k >> 1;
      // Bit 0 x − 1, bit 1 x + 1, bit 2 y − 1, bit 3 y + 1; only the directions that leave the block.
      const bool leaves[4] = {kx == 0, kx == 1, ky == 0, ky == 1};
      const int64_t nx[4] = {x - 1, x + 1, x, x};
      const int64_t ny[4] = {y, y, y - 1, y + 1};
      for (int d = 0; d < 4; ++d) {
        // A side facing the outside of the source grid never counts as open.
        if (!leaves[d] || nx[d] < 0 || ny[d] < 0 || uint64_t(nx[d]) >= s.width || uint64_t(ny[d]) >= s.height) {
          continue;
        }
        if (source_byte(s, uint64_t(nx[d]), uint64_t(ny[d])) == 0) open |= uint8_t(1u << d);
      }
      sum_x += double(x) + 0.5;
      sum_z += double(y) + 0.5;
    }
    // The bits agree with the CLOSED_* values, so the complement can be stored directly. Example:
    // in the block at x0 = 2, y0 = 2 with bytes 0 and 2 blocked and all outer neighbours free,
    // open is 2 | 4 | 8 = 14, closed is 1 (CLOSED_LOW_X) and the point is (3.5, 3.0), the mean of
    // the free byte centres.
    if (std::popcount(open) >= 2) {
      return PartCell{.cell = cell,
                      .closed = uint8_t(~open & 0xF),
                      .point = {float(sum_x / count), float(sum_z / count)}};
    }
  }
}

// Flood fill over straight steps only. It reads blocked and closed_sides, so both must be final
// before it runs.
void number_regions(GridGraph& g) {
  const uint64_t side = g.side;
  g.regions.assign(side * side, 0);
  g.region_sizes.assign(1, 0);
  std::vector<uint32_t> stack;
  for (uint32_t start = 0; start < side * side; ++start) {
    if (g.blocked[start] != 0 || g.regions[start] != 0) continue;
    // Entry 0 already stands for blocked cells, so the first region gets number 1 and a region of
    // 0 can also mean "not visited yet" here.
    const auto id = static_cast<uint32_t>(g.region_sizes.size());
    g.regions[start] = id;
    g.region_sizes.push_back(0);
    stack.push_back(start);
    while (!stack.empty()) {
      const uint32_t at = stack.back();
      stack.pop_back();
      ++g.region_sizes[id];
      const uint64_t column = at % side, row = at / side;
      // Without these edge checks an offset of −1 from column 0 would land in the last column of
      // the row before.
      const bool has[4] = {column > 0, column + 1 < side, row > 0, row + 1 < side};
      const int64_t offset[4] = {-1, 1, -int64_t(side), int64_t(side)};
      const uint8_t toward[4] = {CLOSED_LOW_X, CLOSED_HIGH_X, CLOSED_LOW_Z, CLOSED_HIGH_Z};
      const uint8_t back[4] = {CLOSED_HIGH_X, CLOSED_LOW_X, CLOSED_HIGH_Z, CLOSED_LOW_Z};
      for (int d = 0; d < 4; ++d) {
        if (!has[d]) continue;
        const auto n = static_cast<uint32_t>(int64_t(at) + offset[d]);
        if (g.blocked[n] != 0 || g.regions[n] != 0) continue;
        // A shared edge is shut when either of its two cells closes it, which makes the connection
        // the same in both directions and the regions independent of the starting cell.
        if ((g.closed_sides[at] & toward[d]) || (g.closed_sides[n] & back[d])) continue;
        g.regions[n] = id;
        stack.push_back(n);
      }
    }
  }
}

}  // namespace

GridGraph build_graph(const ByteGrid& source, bool tank_map_present) {
  return build_graph(source, tank_map_present, sim::env_switches().bots_coarse);
}

GridGraph build_graph(const ByteGrid& source, bool tank_map_present, bool coarse) {
  GridGraph g;
  // Clearing the lowest bit leaves whole 2 × 2 blocks: a source of 7 × 9 gives n = 6 and side = 3,
  // and the bytes beyond get no cell.
  const uint64_t n = std::min(source.width, source.height) & ~uint64_t{1};
  g.side = n / 2;
  const uint64_t side = g.side;
  g.blocked.assign(side * side, 0);
  for (uint64_t y = 0; y < n; ++y) {
    for (uint64_t x = 0; x < n; ++x) {
      // One nonzero byte blocks the whole cell at first; the pass over partly blocked cells below
      // may free it again.
      if (source_byte(source, x, y) != 0) g.blocked[(y / 2) * side + x / 2] = 1;
    }
  }
  g.closed_sides.assign(side * side, 0);
  if (tank_map_present && !coarse) {
    std::vector<PartCell> parts;
    for (uint32_t cell = 0; cell < side * side; ++cell) {
      // Wholly free cells need no part. open_part reads the source alone, so opening one cell
      // cannot change the result for another.
      if (g.blocked[cell] == 0) continue;
      if (const auto part = open_part(source, cell % side, cell / side, cell)) parts.push_back(*part);
    }
    for (const PartCell& p : parts) {
      g.blocked[p.cell] = 0;
      g.closed_sides[p.cell] = p.closed;
      g.sub_points[p.cell] = p.point;
    }
  }
  // Last, so that the reopened cells and their closed sides take part in the regions.
  number_regions(g);
  return g;
}

std::vector<uint8_t> sample_cells(std::span<const uint8_t> fine, uint64_t row_length, uint64_t side, uint64_t factor,
                                  uint64_t first, uint64_t end) {
  std::vector<uint8_t> out;
  // Also keeps the division by side below from dividing by zero.
  if (side == 0) return out;
  // The comparison keeps the unsigned difference from wrapping when first lies past end.
  out.reserve(end > first ? end - first : 0);
  for (uint64_t k = first; k < end; ++k) {
    // With side 3, factor 2 and row_length 7, k = 4 is column 1, row 1; its sample is x = 3, y =
    // 3, so i = 3 + 3 · 7 = 24.
    const uint64_t i = (k % side) * factor + factor / 2 + ((k / side) * factor + factor / 2) * row_length;
    out.push_back(i < fine.size() ? fine[i] : 0);
  }
  return out;
}

void water_marks(GridGraph& graph, std::span<const uint8_t> water, uint64_t width) {
  // With factor 2 the sample is the byte at the block's higher x and y. The width is the source's
  // own row length, which may exceed twice the side.
  graph.water = sample_cells(water, width, graph.side, 2, 0, graph.side * graph.side);
}

// The start cell itself is not tested, so callers check it first.
std::optional<Cell> ring_search(const GridGraph& g, Cell start) {
  return walk_rings(g, start, 1, 31, [&](Cell c, int64_t, int64_t) {
    return g.free(c) ? RingVisit::Take : RingVisit::Next;
  });
}

std::optional<Cell> GridGraph::cell_of(float x, float z) const {
  // Floor, not truncation: x = −0.1 gives −1 and is rejected, where a plain cast would give column
  // 0. The range is tested before the cast because converting NaN or a huge double to an integer
  // is undefined.
  const double cx = std::floor(double(x) * 0.5), cz = std::floor(double(z) * 0.5);
  if (!(cx >= 0 && cz >= 0 && cx < double(side) && cz < double(side))) return std::nullopt;
  return Cell{int64_t(cx), int64_t(cz)};
}

GroundPoint GridGraph::way_point(uint32_t i) const {
  if (const auto it = sub_points.find(i); it != sub_points.end()) return it->second;
  const Cell c = cell(i);
  return {(float(c.column) + 0.5f) * 2.0f, (float(c.row) + 0.5f) * 2.0f};
}

// Two different misses: no value outside the grid, but 0 for a blocked cell inside it.
std::optional<uint32_t> GridGraph::island_at(float x, float z) const {
  const auto c = cell_of(x, z);
  if (!c) return std::nullopt;
  return regions[index(*c)];
}

std::optional<uint32_t> GridGraph::nearest_island(float x, float z) const {
  auto c = cell_of(x, z);
  if (!c) return std::nullopt;
  if (!free(*c)) c = ring_search(*this, *c);
  if (!c) return std::nullopt;
  return regions[index(*c)];
}

std::vector<uint32_t> GridGraph::islands_near(float x, float z, float radius) const {
  std::vector<uint32_t> out;
  islands_near(x, z, radius, out);
  return out;
}

void GridGraph::islands_near(float x, float z, float radius, std::vector<uint32_t>& out) const {
  out.clear();
  // The scan's reach is bounded by the grid: a huge radius would only repeat cells outside it.
  const double reach =
      std::isnan(radius) ? 0.0 : std::clamp(std::ceil(double(radius) * 0.5), -1.0, double(side));
  const auto r = int64_t(reach);
  // Both sides are squared metres from the centre cell. With radius 5, r is 3 and the limit 49:
  // offset (3, 1) gives 40 and is scanned, (3, 2) gives 52 and is skipped. A NaN radius scans just
  // the point's own cell.
  const double limit = (double(radius) + 2) * (double(radius) + 2);
  for (int64_t i = -r; i <= r; ++i) {
    for (int64_t j = -r; j <= r; ++j) {
      if (double(4 * i * i + 4 * j * j) > limit) continue;
      const auto c = cell_of(x + 2.0f * float(i), z + 2.0f * float(j));
      if (!c) continue;
      const uint32_t region = regions[index(*c)];
      if (region != 0 && std::find(out.begin(), out.end(), region) == out.end()) out.push_back(region);
    }
  }
}

// Includes entry 0, so after build_graph the island numbers run from 1 to this count less one.
uint32_t GridGraph::island_count() const { return static_cast<uint32_t>(region_sizes.size()); }

uint32_t GridGraph::island_size(uint32_t island) const {
  return island < region_sizes.size() ? region_sizes[island] : 0;
}

bool GridGraph::cell_flag(float x, float z) const {
  const auto c = cell_of(x, z);
  // A point outside the grid yields true, as a free cell does.
  return !c || free(*c);
}

std::optional<float> GridGraph::field_value(std::span<const uint16_t> field, float x, float z) const {
  auto c = cell_of(x, z);
  if (!c) return std::nullopt;
  // A point on a blocked cell takes the value of the free cell found, without adding the distance
  // to it.
  if (!free(*c)) c = ring_search(*this, *c);
  if (!c) return std::nullopt;
  const uint32_t i = index(*c);
  if (i >= field.size() || field[i] == body::FIELD_UNREACHED) return std::nullopt;
  // Field units are 0.2 m, so a stored 35 reads as 7 m.
  return float(field[i]) * 0.2f;
}

std::optional<uint32_t> GridGraph::island_at_point(body::WorldPoint p) const { return island_at(p[0], p[2]); }
// From here on, the grid answers the interface's queries for notes, nearby points, cover and links
// with nothing.
void GridGraph::note_segment(body::WorldPoint, body::WorldPoint) const {}
std::vector<body::WorldPoint> GridGraph::nearby_on_island(body::WorldPoint, float, uint64_t) const { return {}; }
std::vector<cover::CoverPoint> GridGraph::cover_near(const cover::CoverPoints&, body::WorldPoint, float,
                                                     uint64_t) const {
  return {};
}
void GridGraph::nearby_on_island(body::WorldPoint, float, uint64_t, std::vector<body::WorldPoint>& out) const {
  // Emptied so that a list the caller reuses does not keep results of an earlier query.
  out.clear();
}
void GridGraph::cover_near(const cover::CoverPoints&, body::WorldPoint, float, uint64_t,
                           std::vector<cover::CoverPoint>& out) const {
  out.clear();
}
bool GridGraph::link_between(body::WorldPoint, body::WorldPoint) const { return false; }

}  // namespace paths
