// The grid graph from byte grids: its construction (the cut, partly blocked blocks with their way points and
// closed sides, regions), the traversal's order at a corner, the flood and the descent, the A* search against a
// plain Dijkstra on random grids with water, avoid discs, way points at most 96 cells apart, no shortcut over
// water, the pop budget per tick, and NaN or outside starts and goals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <queue>
#include <random>

#include "bots/body/grid_graph.h"
#include "bots/body/grid_plan.h"

namespace paths {
namespace {

using grid_tests::coarse_graph;
using grid_tests::fine_plan;

// The rows are source cells, two by two of which make one cell of the graph. The expected lists
// hold side × side entries, row by row, and region 0 stands for a blocked cell.
struct BuildCase {
  const char* name;
  std::vector<std::string> rows;
  bool coarse = false;
  uint64_t side = 0;
  std::vector<uint8_t> blocked;
  std::vector<uint8_t> closed;
  std::vector<uint32_t> regions;
};

// Later tests take rows 2 and 5 by their index, so new cases belong at the end. A size of 5 gives
// 5 / 2 = 2 cells a side and its last row is not read. The closed value 5 marks the sides toward x
// - 1 and y - 1 together.
const BuildCase BUILD_CASES[] = {
    {.name = "odd size drops the last row and column",
     .rows = {".....", ".....", ".....", ".....", "#####"},
     .side = 2, .blocked = {0, 0, 0, 0}, .closed = {0, 0, 0, 0}, .regions = {1, 1, 1, 1}},
    {.name = "a non-square grid is cut to its smaller side",
     .rows = {"....#.", "......", "......", "......"},
     .side = 2, .blocked = {0, 0, 0, 0}, .closed = {0, 0, 0, 0}, .regions = {1, 1, 1, 1}},
    // Block (1, 1) has its first source cell blocked; its three free cells open onto x + 1 and y + 1 only.
    {.name = "a partly blocked block opens with its other sides closed",
     .rows = {"######", "######", "###...", "##....", "##....", "##...."},
     .side = 3, .blocked = {1, 1, 1, 1, 0, 0, 1, 0, 0}, .closed = {0, 0, 0, 0, 5, 0, 0, 0, 0},
     .regions = {0, 0, 0, 0, 1, 1, 0, 1, 1}},
    {.name = "under the coarse switch it stays blocked",
     .rows = {"######", "######", "###...", "##....", "##....", "##...."},
     .coarse = true,
     .side = 3, .blocked = {1, 1, 1, 1, 1, 0, 1, 0, 0}, .closed = {0, 0, 0, 0, 0, 0, 0, 0, 0},
     .regions = {0, 0, 0, 0, 0, 1, 0, 1, 1}},
    {.name = "a component that opens onto one side only stays blocked",
     .rows = {"#..#", "####", "....", "...."},
     .side = 2, .blocked = {1, 1, 0, 0}, .closed = {0, 0, 0, 0}, .regions = {0, 0, 1, 1}},
    // Cell (1, 0) opens onto x + 1 and y + 1; its side toward the free cell (0, 0) is closed, so (0, 0) is alone.
    {.name = "a closed shared side parts two free cells",
     .rows = {"..#...", "..#...", "###.##", "###.##", "######", "######"},
     .side = 3, .blocked = {0, 0, 0, 1, 1, 1, 1, 1, 1}, .closed = {0, 5, 0, 0, 0, 0, 0, 0, 0},
     .regions = {1, 2, 2, 0, 0, 0, 0, 0, 0}},
};

TEST(GridBuild, CasesOfTheBuild) {
  for (const BuildCase& c : BUILD_CASES) {
    SCOPED_TRACE(c.name);
    const auto plan = fine_plan(c.rows);
    const GridGraph g = build_graph(plan.grid(), true, c.coarse);
    EXPECT_EQ(g.side, c.side);
    EXPECT_EQ(g.blocked, c.blocked);
    EXPECT_EQ(g.closed_sides, c.closed);
    EXPECT_EQ(g.regions, c.regions);
    // build_graph leaves the water marks empty; they are filled by a separate call to water_marks.
    EXPECT_TRUE(g.water.empty());
  }
}

TEST(GridBuild, PartlyBlockedCellsWayPointIsItsComponentsCentroid) {
  const auto plan = fine_plan(BUILD_CASES[2].rows);
  const GridGraph g = build_graph(plan.grid(), true, false);
  // Cell 4 is (1, 1) on a side of 3, the block with one blocked source cell.
  ASSERT_EQ(g.sub_points.count(4), 1u);
  // The free source cells (3, 2), (2, 3) and (3, 3) have their centres half a metre further on, so
  // both coordinates average 9.5 / 3, about 3.17. The block's own centre would be (3, 3).
  EXPECT_FLOAT_EQ(g.way_point(4)[0], (3.5f + 2.5f + 3.5f) / 3);
  EXPECT_FLOAT_EQ(g.way_point(4)[1], (2.5f + 3.5f + 3.5f) / 3);
  EXPECT_EQ(g.way_point(5), (GroundPoint{5, 3})) << "a whole cell's way point is its centre";
  EXPECT_TRUE(grid_step(g, {1, 1}, 1, 0));
  EXPECT_TRUE(grid_step(g, {1, 1}, 0, 1));
  // The target (2, 2) is free and whole, but the step starts in a partly blocked cell, which is
  // enough to refuse it.
  EXPECT_FALSE(grid_step(g, {1, 1}, 1, 1)) << "a diagonal step needs whole cells";
  // The same grid with the second argument false: the block with three free source cells gets no
  // way point of its own.
  const GridGraph generated = build_graph(plan.grid(), false, false);
  EXPECT_TRUE(generated.sub_points.empty()) << "a generated map gets no partly blocked cells";

  // Cell (1, 0) is closed toward (0, 0), while (0, 0) has no closed side itself. The step must
  // therefore look at both cells, and the two checks below try it from either side.
  const GridGraph parted = build_graph(fine_plan(BUILD_CASES[5].rows).grid(), true, false);
  EXPECT_FALSE(grid_step(parted, {0, 0}, 1, 0)) << "into a closed side of a free neighbour";
  EXPECT_FALSE(grid_step(parted, {1, 0}, -1, 0)) << "out through a closed side";
  EXPECT_TRUE(grid_step(parted, {1, 0}, 1, 0));
  EXPECT_EQ(parted.island_at(1, 1), 1u);
  EXPECT_EQ(parted.island_at(3, 3), 0u) << "a blocked cell";
  EXPECT_EQ(parted.nearest_island(3, 3), 1u) << "the first free cell of the rings round it";
}

// Cell (1, 0) reads source (3, 1) and cell (0, 1) reads (1, 3), both water. The marks at (2, 0)
// and (0, 2) are not on a sampled place and leave no trace.
TEST(GridBuild, WaterMarksAreTheCentreSamples) {
  const auto plan = fine_plan({"..~.", "...~", "~...", ".~.."});
  GridGraph g = build_graph(plan.grid(), true, false);
  water_marks(g, plan.water, plan.width);
  // Cell (c, r) takes the source byte at (2c + 1, 2r + 1).
  EXPECT_EQ(g.water, (std::vector<uint8_t>{0, 1, 1, 0}));
  EXPECT_EQ(sample_cells(plan.water, 4, 2, 2, 0, 4), g.water);
  EXPECT_EQ(sample_cells(plan.water, 4, 4, 2, 0, 4), (std::vector<uint8_t>{0, 1, 0, 0})) << "a side of 4";
  // Cells 14 and 15 on a side of 4 lie in row 3 and would read source row 7, while the plan has
  // only four rows.
  EXPECT_EQ(sample_cells(plan.water, 4, 4, 2, 14, 16), (std::vector<uint8_t>{0, 0})) << "past the end: 0";
}

// Going from (1, 1) to (3, 3) the line meets the corner (2, 2) exactly. The first grid blocks the
// cell at the next z and stops the walk; the second blocks the one at the next x, which the walk
// does not enter.
TEST(GridReach, ACornerIsPassedZFirst) {
  // Through the corner of four cells the walk steps in z first: only the z neighbour matters.
  EXPECT_FALSE(coarse_graph({"..", "#."}).reach({1, 1}, {3, 3}));
  EXPECT_TRUE(coarse_graph({".#", ".."}).reach({1, 1}, {3, 3}));
  const GridGraph g = coarse_graph({"...", ".#.", "..."});
  EXPECT_TRUE(g.reach({1, 1}, {1.5f, 1.5f})) << "within one free cell";
  EXPECT_FALSE(g.reach({3, 3}, {3.5f, 3.5f})) << "within one blocked cell";
  // This line is about 5.66 m long and runs through the blocked middle from 1.41 m to 4.24 m. A
  // skip of 2 m at one end is too short to hide that stretch.
  EXPECT_FALSE(g.reach({1, 1}, {5, 5}));
  EXPECT_TRUE(g.reach_toward({1, 1}, {5, 5}, 4.0f)) << "the blocked middle lies within the skip";
  EXPECT_FALSE(g.reach_toward({1, 1}, {5, 5}, 2.0f));
  EXPECT_FALSE(g.reach_toward({1, 1}, {INFINITY, 5}, 0)) << "no length to sample";
  EXPECT_TRUE(g.reach_toward({1, 1}, {1.7e38f, 1}, 0)) << "a huge length: samples for the grid's span only";
}

// A straight step costs 10 for a cell of 2 m, so 5 units are one metre. Row 1 is blocked
// throughout and parts row 0 from the rest, which stays at the unreached mark.
TEST(GridFields, FloodAndDescentStops) {
  const GridGraph g = coarse_graph({"......", "######", "......", "......", "......", "......"});
  const DistanceField field = g.flood_from(1, 1, 0);
  EXPECT_EQ(std::vector<uint16_t>(field.begin(), field.begin() + 6), (std::vector<uint16_t>{0, 10, 20, 30, 40, 50}));
  EXPECT_EQ(field[6], body::FIELD_UNREACHED);
  EXPECT_EQ(field[12], body::FIELD_UNREACHED) << "the rows below are not joined";
  // Position (11, 1) is in cell 5 with the value 50, and 50 / 5 gives 10 m.
  EXPECT_EQ(g.field_value(field, 11, 1), 10.0f);
  // The blocked cell (3, 1) takes the value of (2, 0), 20 units or 4 m, and not the 30 of (3, 0)
  // straight above it. Diagonal neighbours thus count as just as near.
  EXPECT_EQ(g.field_value(field, 7, 3), 4.0f) << "a blocked cell reads its nearest free cell";
  EXPECT_EQ(g.flood_from(1, 1, 2)[1], 0) << "the disc of radius + 2 m starts at 0";
  // 4 m are 20 units. The descent from 50 goes over 40 and 30 and stops in cell 2, whose centre is
  // (5, 1).
  EXPECT_EQ(g.descend_field(field, 11, 1, 4.0f), (GroundPoint{5, 1})) << "stops at the first value ≤ 20";
  // No value is as low as a negative distance, so the descent runs on until no neighbour is lower.
  EXPECT_EQ(g.descend_field(field, 11, 1, -1.0f), (GroundPoint{1, 1})) << "down to the disc";
  EXPECT_EQ(g.descend_field(field, 11, 5, 0), std::nullopt) << "from an unreached cell";
  EXPECT_EQ(g.flood_from(-1, 1, 4), DistanceField(36, body::FIELD_UNREACHED)) << "from outside";
  EXPECT_EQ(g.flood_from(1, 1, NAN)[1], 10) << "a NaN radius floods from the centre alone";
  // Cell 35 is the last one, beyond the blocked row. It gets 0 from the disc itself, which does
  // not ask whether a way leads there.
  EXPECT_EQ(g.flood_from(1, 1, 1e30f)[35], 0) << "a huge radius covers the grid and no more";
  EXPECT_EQ(g.flood_from(1, 1, -1e38f), DistanceField(36, body::FIELD_UNREACHED)) << "a negative one has no disc";
  EXPECT_TRUE(g.islands_near(1, 1, -1e38f).empty());

  const GridGraph open = coarse_graph({"....", "....", "....", "...."});
  // The descent starts in cell 10 at 100 and steps diagonally to cell 5 at 60. Its neighbour cell
  // 0 is unreached and must not be taken for a way on, so it ends there, although 60 is above the
  // target of 0.
  DistanceField valley(16, 100);
  valley[5] = 60;
  valley[0] = body::FIELD_UNREACHED;
  EXPECT_EQ(open.descend_field(valley, 5, 5, 0), (GroundPoint{3, 3})) << "stops at a local minimum";
  const GridGraph cell = coarse_graph({"###", "#.#", "###"});
  // The single free cell holds 40 and cannot be left, so there is no point to return. The valley
  // above did move before it stopped and gave its last cell.
  EXPECT_EQ(cell.descend_field(DistanceField(9, 40), 3, 3, 0), std::nullopt) << "no allowed step";
}

// The reference: Dijkstra over the same steps and costs.
uint32_t dijkstra(const GridGraph& g, uint32_t start, uint32_t goal) {
  std::vector<uint32_t> dist(g.side * g.side, UINT32_MAX);
  using Entry = std::pair<uint32_t, uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  dist[start] = 0;
  open.push({0, start});
  const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!open.empty()) {
    const auto [d, at] = open.top();
    open.pop();
    // An entry is not removed from the queue when its cell gets cheaper. The old one is recognised
    // by its outdated distance and skipped.
    if (d != dist[at]) continue;
    const Cell c = g.cell(at);
    for (int k = 0; k < 8; ++k) {
      if (!grid_step(g, c, dx[k], dy[k])) continue;
      const uint32_t n = g.index({c.column + dx[k], c.row + dy[k]});
      // The cost depends on the cell entered, not on the one left: 10 straight or 14 diagonally,
      // and three times that into water. The order of dx and dy has to keep the four straight
      // steps first, as k < 4 picks the price.
      const uint32_t cost = (k < 4 ? 10u : 14u) * (g.water[n] ? 3u : 1u);
      if (d + cost < dist[n]) open.push({dist[n] = d + cost, n});
    }
  }
  return dist[goal];
}

TEST(GridSearch, AstarCostsEqualDijkstrasOnRandomGridsWithWater) {
  // The fixed seed makes the same 200 grids in each run, so a failing round can be repeated.
  std::mt19937 rng(49);
  body::GridSearch search;
  int found = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> rows(64, std::string(64, '.'));
    for (auto& row : rows) {
      for (char& c : row) {
        const uint32_t roll = rng() % 100;
        // About 25 of 100 cells are blocked, 15 are water and 60 are dry.
        c = roll < 25 ? '#' : roll < 40 ? '~' : '.';
      }
    }
    // Start and goal must be free, otherwise the round would compare nothing but a refused search.
    rows[0][0] = rows[63][63] = '.';
    const GridGraph g = coarse_graph(rows);
    const uint32_t start = 0, goal = g.index({63, 63});
    // The same search object serves the 200 rounds, so begin_search has to clear what the round
    // before left in it.
    begin_search(search, g, start, goal, {});
    uint32_t pops = 0;
    const AstarOutcome outcome = astar(search, g, UINT32_MAX, pops);
    const uint32_t want = dijkstra(g, start, goal);
    SCOPED_TRACE(round);
    if (want == UINT32_MAX) {
      EXPECT_EQ(outcome, AstarOutcome::Failed);
      continue;
    }
    ASSERT_EQ(outcome, AstarOutcome::Found);
    ++found;
    // Costs are compared and not the cells, because several ways can be equally cheap and both
    // searches may pick different ones.
    EXPECT_EQ(search.nodes[goal].g, want);
    EXPECT_EQ(search.path.front(), start);
    EXPECT_EQ(search.path.back(), goal);
  }
  EXPECT_GT(found, 50) << "the grids leave enough ways to compare";
}

// Two things are checked: the cells the search went through, and the straight segments of the
// shortened way, which could cut through a disc even if the cells went round it.
TEST(GridSearch, AvoidDiscsAreNeverEnteredAndAGoalInOneIsRetriedWithout) {
  const GridGraph g = coarse_graph(std::vector<std::string>(30, std::string(30, '.')));
  body::WayWorkspace ws;
  const GroundPoint avoid[] = {{30, 30}};  // cell (15, 15)
  std::vector<GroundPoint> way;
  const body::WayRequest across{.goal = {59, 59}, .avoid = avoid};
  ASSERT_EQ(g.find_path(ws, across, {1, 1}, way), body::WayResult::Way);
  for (const uint32_t cell : ws.grid.first.path) {
    const Cell c = g.cell(cell);
    // The squared distance in cells must exceed 25, so a path cell is more than 5 cells, or 10 m,
    // from the avoid point's cell.
    EXPECT_GT((c.column - 15) * (c.column - 15) + (c.row - 15) * (c.row - 15), 25);
  }
  for (size_t i = 0; i < way.size(); ++i) {
    // The way does not contain the start, so the first segment begins at (1, 1).
    const GroundPoint a = i == 0 ? GroundPoint{1, 1} : way[i - 1], b = way[i];
    for (int k = 0; k <= 20; ++k) {
      const float t = float(k) / 20;
      // Distances are in metres here, taken from the avoid point itself at 21 places on the
      // segment, with a millimetre left for rounding.
      EXPECT_GE(std::hypot(a[0] + (b[0] - a[0]) * t - 30, a[1] + (b[1] - a[1]) * t - 30), 10.0f - 1e-3f);
    }
  }
  // The goal (31, 31) is the centre of cell (15, 15), the very cell of the avoid point, so no way
  // can reach it while the disc counts.
  const body::WayRequest into{.goal = {31, 31}, .avoid = avoid};
  ASSERT_EQ(g.find_path(ws, into, {1, 1}, way), body::WayResult::Way) << "retried without the avoid points";
  EXPECT_EQ(way.back(), (GroundPoint{31, 31}));
}

TEST(GridSearch, AStraightWayGetsAPointEveryNinetySixCells) {
  std::vector<std::string> rows(200, std::string(200, '#'));
  rows[0] = std::string(200, '.');
  const GridGraph g = coarse_graph(rows);
  body::WayWorkspace ws;
  std::vector<GroundPoint> way;
  ASSERT_EQ(g.find_path(ws, {.goal = {399, 1}}, {1, 1}, way), body::WayResult::Way);
  // Cell 96 has its centre at 2 × 96 + 1 = 193 and cell 192 at 385. The goal in cell 199 follows
  // after only seven more cells, and the start is not listed.
  EXPECT_EQ(way, (std::vector<GroundPoint>{{193, 1}, {385, 1}, {399, 1}}));
}

// Straight through the lake the way would cost 10 × 30 + 3 × 10 = 330, while over the dry top row
// it costs 4 × 14 + 9 × 10 = 146. The search goes round, and the shortening afterwards must not
// cut back across the water.
TEST(GridSearch, NoDryShortcutOverWater) {
  const GridGraph g = coarse_graph({
      "..............",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..~~~~~~~~~~..",
      "..............",
  });
  body::WayWorkspace ws;
  std::vector<GroundPoint> way;
  ASSERT_EQ(g.find_path(ws, {.goal = {27, 5}}, {1, 5}, way), body::WayResult::Way);
  GroundPoint from{1, 5};
  for (const GroundPoint& to : way) {
    // A hundred steps per segment look at the line between the way points, since the points alone
    // could be dry while the line is not.
    for (int k = 0; k <= 100; ++k) {
      const float t = float(k) / 100;
      const float x = from[0] + (to[0] - from[0]) * t, z = from[1] + (to[1] - from[1]) * t;
      // A diagonal step beside water touches its corner, which belongs to no cell's inside.
      const auto near_line = [](float v) { return std::fabs(v / 2 - std::round(v / 2)) < 0.01f; };
      // Both coordinates have to be within 0.02 m of a cell border before a sample is skipped, so
      // samples on an ordinary edge between two cells are still checked.
      if (near_line(x) && near_line(z)) continue;
      const auto c = g.cell_of(x, z);
      ASSERT_TRUE(c);
      EXPECT_EQ(g.water[g.index(*c)], 0) << "segment to " << to[0] << "/" << to[1];
    }
    from = to;
  }
  // Across the lake the cells themselves are water, so the line may cross it.
  const GridGraph lake = coarse_graph({"~~~~~~", "~~~~~~", "~~~~~~", "~~~~~~", "~~~~~~", "~~~~~~"});
  ASSERT_EQ(lake.find_path(ws, {.goal = {11, 11}}, {1, 1}, way), body::WayResult::Way);
  EXPECT_EQ(way, (std::vector<GroundPoint>{{11, 11}}));
}

// Walls across a 256-cell grid with gaps at alternate ends make every way wind through all of it.
const GridGraph& winding_grid() {
  // Built once and shared by the two tests below, which keep their searches in workspaces of their
  // own.
  static const GridGraph g = [] {
    std::vector<std::string> rows(256, std::string(256, '.'));
    // The 31 walls stand in rows 8 to 248. Even ones open at columns 252 to 255, odd ones at 0 to
    // 3, so the way swings from side to side between them.
    for (size_t wall = 8, n = 0; wall < 256; wall += 8, ++n) {
      for (size_t c = 0; c < 256; ++c) {
        const bool gap = n % 2 == 0 ? c >= 252 : c < 4;
        if (!gap) rows[wall][c] = '#';
      }
    }
    return coarse_graph(rows);
  }();
  return g;
}

TEST(GridSearch, SixteenKeysSpendAtMostFortyThousandPopsATick) {
  const GridGraph& g = winding_grid();
  body::WayWorkspace ws;
  std::vector<GroundPoint> way;
  std::vector<bool> done(16, false);
  int finished = 0;
  // The askers share one workspace and so one budget per tick. The limit of 400 ticks ends the
  // test if the queue gets stuck.
  for (uint64_t tick = 1; tick < 400 && finished < 16; ++tick) {
    for (uint64_t key = 0; key < 16; ++key) {
      // A finished asker is left out, since asking again would start its search anew and use pops
      // the others wait for.
      if (done[key]) continue;
      const body::WayRequest r{.tick = tick, .key = key, .goal = {2.0f * float(key) + 1, 511}};
      const body::WayResult result = g.find_path(ws, r, {1, 1}, way);
      // Checked after each single call and not only at the end of a tick, so that no asker can go
      // over the budget in between.
      EXPECT_LE(ws.grid.spent, TICK_POPS);
      ASSERT_NE(result, body::WayResult::NoWay);
      if (result == body::WayResult::Way) done[key] = true, ++finished;
    }
  }
  EXPECT_EQ(finished, 16);
}

// A NaN start or goal, or one off the grid's square, gets NoWay at once and leaves the asker no job, also when
// it had one queued; another asker's job stays.
TEST(GridSearch, NaNsAndPointsOffTheSquareGetNoWayAndLeaveNoJob) {
  const GridGraph& g = winding_grid();  // 512 m a side
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  // The grid's side is 256 × 2 = 512 m and 512 itself is already outside. The third row asks for
  // the goal that key 2 has queued: the job matches by key and goal, yet the NaN start must still
  // remove it.
  const struct {
    const char* name;
    GroundPoint start, goal;
  } cases[] = {
      {"NaN goal", {1, 1}, {NaN, 511}},
      {"NaN start", {1, NaN}, {1, 511}},
      {"NaN start with the queued goal", {NaN, 1}, {3, 511}},
      {"infinite goal", {1, 1}, {1, std::numeric_limits<float>::infinity()}},
      {"goal below the square", {1, 1}, {-0.5f, 511}},
      {"goal past the square", {1, 1}, {1, 512}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    body::WayWorkspace ws;
    std::vector<GroundPoint> way;
    // Both searches are too long for tick 1 and stay queued, so each bad request meets one job of
    // its own asker and one of another.
    ASSERT_EQ(g.find_path(ws, {.tick = 1, .key = 1, .goal = {1, 511}}, {1, 1}, way), body::WayResult::Pending);
    ASSERT_EQ(g.find_path(ws, {.tick = 1, .key = 2, .goal = {3, 511}}, {3, 1}, way), body::WayResult::Pending);
    ASSERT_EQ(ws.grid.jobs.size(), 2u);
    // The first round drops the queued job, and the next two show that a repeated bad request does
    // not bring one back.
    for (uint64_t tick = 2; tick < 5; ++tick) {
      EXPECT_EQ(g.find_path(ws, {.tick = tick, .key = 2, .goal = c.goal}, c.start, way), body::WayResult::NoWay);
      EXPECT_TRUE(way.empty());
      ASSERT_LE(ws.grid.jobs.size(), 1u);
      // Key 1's search may be finished by now, so the queue may be empty, but it may not hold key
      // 2's job.
      if (!ws.grid.jobs.empty()) {
        EXPECT_EQ(ws.grid.jobs[0].key, 1u);
      }
      // Asking in each tick keeps key 1's job wanted while key 2 sends its bad requests; the
      // result is of no interest.
      g.find_path(ws, {.tick = tick, .key = 1, .goal = {1, 511}}, {1, 1}, way);
    }
  }
}

struct PlaceCase {
  const char* name;
  GroundPoint start, goal;
  bool keep_goal = false;
  std::vector<GroundPoint> way;
};

// The start (3, 7) is in the blocked cell (1, 3) and moves to (0, 2), centre (1, 5), which opens
// the way. The goal (11, 1) lies in a region of four cells behind the wall; the nearest cell on
// the start's side is (3, 0), centre (7, 1).
TEST(GridSearch, StartsAndGoalsArePlaced) {
  // A large region on the left, a small one on the right beyond a wall.
  const GridGraph g = coarse_graph({
      "....#..",
      "....#..",
      "....###",
      ".#.....",
      ".......",
      ".......",
      ".......",
  });
  const PlaceCase cases[] = {
      {.name = "a blocked start moves to the nearest free cell, placed first",
       .start = {3, 7}, .goal = {1, 1}, .way = {{1, 5}, {1, 1}}},
      {.name = "a goal on a smaller region comes to the start's, the asked goal behind",
       .start = {1, 1}, .goal = {11, 1}, .keep_goal = true, .way = {{7, 1}, {11, 1}}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    body::WayWorkspace ws;
    std::vector<GroundPoint> way;
    ASSERT_EQ(g.find_path(ws, {.goal = c.goal, .keep_goal = c.keep_goal}, c.start, way), body::WayResult::Way);
    EXPECT_EQ(way, c.way);
  }
  body::WayWorkspace ws;
  std::vector<GroundPoint> way;
  // The same start and goal as in the second row, but keep_goal stays false, so the goal is not
  // moved to the start's region and the request fails.
  EXPECT_EQ(g.find_path(ws, {.goal = {11, 1}}, {1, 1}, way), body::WayResult::NoWay) << "other region, no detour";
}

}  // namespace
}  // namespace paths
