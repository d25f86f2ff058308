// The ground vehicles' path graph: a square grid of 2 m cells made from a byte grid of 1 m cells (a path map or a
// navigation grid, nonzero = blocked). A 2 × 2 block that is only partly blocked stays usable through a way point
// inside its free part and a record of its closed sides; connected free cells form the regions (islands). Built
// once, then only read by every bot.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "bots/body/path_graph.h"
#include "bots/body/way_workspace.h"

namespace paths {

using body::DistanceField;
using body::GroundPoint;

// Bits of a partly blocked cell's closed sides.
inline constexpr uint8_t CLOSED_LOW_X = 1;   // toward column − 1
inline constexpr uint8_t CLOSED_HIGH_X = 2;  // toward column + 1
inline constexpr uint8_t CLOSED_LOW_Z = 4;   // toward row − 1
inline constexpr uint8_t CLOSED_HIGH_Z = 8;  // toward row + 1

// A grid cell by column and row.
struct Cell {
  int64_t column = 0, row = 0;
  bool operator==(const Cell&) const = default;
};

// The source: 1 m cells, row-major, nonzero = blocked. Bytes past the end of `cells` count as free.
struct ByteGrid {
  std::span<const uint8_t> cells;
  uint64_t width = 0;   // cells per row
  uint64_t height = 0;  // rows
};

class GridGraph final : public body::PathGraph {
 public:
  std::vector<uint8_t> blocked;        // per cell, row-major: 1 blocked, 0 free
  std::vector<uint32_t> regions;       // per cell: 0 for blocked cells, free cells from 1
  std::vector<uint32_t> region_sizes;  // cells per region; entry 0 is 0
  std::vector<uint8_t> closed_sides;   // per cell, CLOSED_* bits; 0 but for partly blocked cells
  std::vector<uint8_t> water;          // per cell, nonzero = water (steps into it cost three times); may be empty
  std::unordered_map<uint32_t, GroundPoint> sub_points;  // way points of the partly blocked cells [m]
  uint64_t side = 0;                   // cells per side

  // The cell of a ground point: x and z halved and floored; none when either is outside, NaN included.
  std::optional<Cell> cell_of(float x, float z) const;
  bool inside(Cell c) const {
    return c.column >= 0 && c.row >= 0 && uint64_t(c.column) < side && uint64_t(c.row) < side;
  }
  uint32_t index(Cell c) const { return static_cast<uint32_t>(uint64_t(c.row) * side + uint64_t(c.column)); }
  Cell cell(uint32_t index) const { return {int64_t(index % side), int64_t(index / side)}; }
  bool free(Cell c) const { return blocked[index(c)] == 0; }
  // The sub-point of a partly blocked cell, else its centre [m].
  GroundPoint way_point(uint32_t index) const;

  std::optional<uint32_t> island_at(float x, float z) const override;
  std::optional<uint32_t> nearest_island(float x, float z) const override;
  std::vector<uint32_t> islands_near(float x, float z, float radius) const override;
  void islands_near(float x, float z, float radius, std::vector<uint32_t>& out) const override;
  uint32_t island_size(uint32_t island) const override;
  uint32_t island_count() const override;
  bool cell_flag(float x, float z) const override;
  bool reach_toward(GroundPoint from, GroundPoint to, float skip_m) const override;
  bool reach(GroundPoint from, GroundPoint to) const override;
  DistanceField flood_from(float x, float z, float radius) const override;
  // Floods as the one above, in lists of its own: no cache keeps the grid's fields.
  void flood_from(float x, float z, float radius, body::FieldScratch& scratch, DistanceField& out) const override;
  std::optional<float> field_value(std::span<const uint16_t> field, float x, float z) const override;
  std::optional<GroundPoint> descend_field(std::span<const uint16_t> field, float x, float z,
                                           float stop_m) const override;
  body::WayResult find_path(body::WayWorkspace& workspace, const body::WayRequest& request, GroundPoint start,
                            std::vector<GroundPoint>& way) const override;
  std::optional<uint32_t> island_at_point(body::WorldPoint p) const override;
  bool reach_from_point(body::WorldPoint from, GroundPoint to) const override;
  bool reach_toward_from_point(body::WorldPoint from, GroundPoint to, float skip_m) const override;
  void note_segment(body::WorldPoint from, body::WorldPoint to) const override;
  std::vector<body::WorldPoint> nearby_on_island(body::WorldPoint p, float radius, uint64_t count) const override;
  std::vector<cover::CoverPoint> cover_near(const cover::CoverPoints& points, body::WorldPoint p, float radius,
                                            uint64_t count) const override;
  void nearby_on_island(body::WorldPoint p, float radius, uint64_t count,
                        std::vector<body::WorldPoint>& out) const override;
  void cover_near(const cover::CoverPoints& points, body::WorldPoint p, float radius, uint64_t count,
                  std::vector<cover::CoverPoint>& out) const override;
  bool link_between(body::WorldPoint a, body::WorldPoint b) const override;
  body::WayResult find_path_from_point(body::WayWorkspace& workspace, const body::WayRequest& request,
                                       body::WorldPoint start, std::vector<body::WorldPoint>& way) const override;
};

// ---- construction (grid_build.cpp) ----

// The graph of a source grid cut to its smaller side, rounded down to even. Partly blocked blocks are kept only
// for a shipped tank path map and without CORVALISK_BOTS_COARSE (the second form takes that switch as given).
GridGraph build_graph(const ByteGrid& source, bool tank_map_present);
GridGraph build_graph(const ByteGrid& source, bool tank_map_present, bool coarse);
// For each cell k of [first, end) of a coarse grid of side `side`: the fine byte at the centre sample of its
// factor × factor block, 0 past the end of the fine grid.
std::vector<uint8_t> sample_cells(std::span<const uint8_t> fine, uint64_t row_length, uint64_t side, uint64_t factor,
                                  uint64_t first, uint64_t end);
// The swim grid's water: the centre samples of the source's water bytes.
void water_marks(GridGraph& graph, std::span<const uint8_t> water, uint64_t width);
// The first free cell at Chebyshev distance 1 to 31 from `start`, ring by ring, row by row.
std::optional<Cell> ring_search(const GridGraph& g, Cell start);

// ---- steps, reaches and fields (grid_reach.cpp) ----

// Whether one step from `c` by (dx, dy) is allowed: into a free cell inside, straight through open sides, or
// diagonally past two free cells with all four cells whole.
bool grid_step(const GridGraph& g, Cell c, int dx, int dy);
// Whether the straight segment between two points in cell units can be driven by straight steps.
bool reach_cells(const GridGraph& g, GroundPoint a, GroundPoint b);
// Whether the samples 1 m apart beyond `skip_m` from `from`, and `to` itself, are free [m].
bool reach_toward(const GridGraph& g, GroundPoint from, GroundPoint to, float skip_m);
// Way lengths from the free cells within radius + 2 m of the point [0.2 m].
DistanceField flood(const GridGraph& g, float x, float z, float radius);
// Walks down the field from the point until its value is at most stop_m; the centre of the cell reached.
std::optional<GroundPoint> descend(const GridGraph& g, std::span<const uint16_t> field, float x, float z,
                                   float stop_m);

// ---- the way search (grid_search.cpp) ----

// Per tick and workspace, and for a call's first attempt [A* pops].
inline constexpr uint32_t TICK_POPS = 40000;
inline constexpr uint32_t FIRST_POPS = 8000;
// Smoothing places a way point at least this many cells apart.
inline constexpr uint32_t SMOOTH_REACH = 96;

enum class AstarOutcome : uint8_t { Found, Failed, BudgetUsed };

uint32_t octile(Cell a, Cell b);
void begin_search(body::GridSearch& search, const GridGraph& g, uint32_t start, uint32_t goal,
                  std::span<const GroundPoint> avoid);
// Pops at most `budget` entries; `pops` gets the number made. Found: the search's path holds start to goal.
AstarOutcome astar(body::GridSearch& search, const GridGraph& g, uint32_t budget, uint32_t& pops);
// The way points of a cell path by line of sight, at most SMOOTH_REACH cells apart; `out` is cleared first.
void smooth(const GridGraph& g, std::span<const uint32_t> path, bool prepend_start, std::span<const GroundPoint> avoid,
            std::vector<GroundPoint>& out);
std::optional<Cell> free_cell_near(const GridGraph& g, Cell c, const body::AreaFilter& filter);
std::optional<Cell> region_cell_near(const GridGraph& g, Cell c, uint32_t region);
std::optional<Cell> detour_start(const GridGraph& g, Cell c, uint32_t region, const body::AreaFilter& filter);
body::WayResult find_path(body::GridWayPart& ws, const GridGraph& g, const body::WayRequest& request,
                          GroundPoint start, std::vector<GroundPoint>& way);

}  // namespace paths
