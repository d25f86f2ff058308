// One suite over both path graphs: the same plan of 2 m cells becomes a mesh of 2 m squares and a byte grid, and
// each graph must answer the interface's cases alike: points outside the square and on no node, island sizes,
// nearest and nearby islands, straight reaches with and without a skip, distance fields, ways on one island and
// across two, the queued search continued or replaced, and what each graph leaves out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "bots/body/grid_graph.h"
#include "bots/body/grid_plan.h"
#include "bots/body/mesh_graph.h"
#include "bots/body/way_workspace.h"
#include "nav/query/square_mesh.h"

namespace body {
namespace {

// Runs each case twice, once per value, so that any difference between the two graphs shows up as
// a failure under one name and not the other. A text plan is the single source of both: it is
// turned into square holes for the mesh and into bytes for the grid, and the result is handed out
// behind the common interface. The fixture builds the graph anew for each case and holds the
// workspace and way list that successive searches in a case share. Cases branch on the parameter
// only where the two are meant to answer differently.
enum class Kind { Mesh, Grid };

// Sixteen by sixteen cells, one 32 m square: island A is columns 0 to 6 (112 cells), column 7 is a gap, island B
// is columns 8 to 15 less a 3 × 3 hole (119 cells).
std::vector<std::string> plan() {
  std::vector<std::string> rows(16, std::string(16, '.'));
  // A cell index times two gives metres: column 7 covers x 14 to 16, so a point at x 15 stands in
  // the middle of the gap.
  for (auto& row : rows) row[7] = '#';
  // Rows 6 to 8 and columns 10 to 12 cover z 12 to 18 and x 20 to 26; the nine cells leave 8 × 16
  // - 9 = 119 on island B.
  for (int r = 6; r <= 8; ++r) {
    for (int c = 10; c <= 12; ++c) rows[r][c] = '#';
  }
  return rows;
}

std::unique_ptr<PathGraph> make(Kind kind) {
  const auto rows = plan();
  if (kind == Kind::Grid) return std::make_unique<paths::GridGraph>(grid_tests::coarse_graph(rows));
  std::set<query_tests::Cell> holes;
  for (uint32_t r = 0; r < rows.size(); ++r) {
    for (uint32_t c = 0; c < rows[r].size(); ++c) {
      // The plan is indexed row first but a hole is column first; swapping them would turn the gap
      // to run along x and part the mesh differently from the grid.
      if (rows[r][c] == '#') holes.insert({c, r});
    }
  }
  return std::make_unique<nav::MeshGraph>(query::build(query_tests::square_mesh(16, 16, false, holes).mesh));
}

class PathGraphs : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override { graph = make(GetParam()); }
  std::unique_ptr<PathGraph> graph;
  WayWorkspace ws;
  std::vector<GroundPoint> way;
};

TEST_P(PathGraphs, IslandsAndWalkableSpots) {
  const PathGraph& g = *graph;
  EXPECT_EQ(g.island_at(-1, 5), std::nullopt);
  EXPECT_EQ(g.island_at(40, 5), std::nullopt);
  EXPECT_EQ(g.island_at(15, 15), 0u) << "inside the square on no node";
  // Both "outside" and "on no node" fall to 0 here, so the checks against 0 below catch either.
  const uint32_t a = g.island_at(1, 1).value_or(0), b = g.island_at(17, 1).value_or(0);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(g.island_at_point({1, 0, 1}), a);
  EXPECT_EQ(g.island_size(a), 112u);
  EXPECT_EQ(g.island_size(b), 119u);
  EXPECT_EQ(g.island_size(999), 0u);
  EXPECT_TRUE(g.cell_flag(-1, 5)) << "outside counts as walkable";
  EXPECT_FALSE(g.cell_flag(15, 15));
  EXPECT_TRUE(g.cell_flag(1, 1));
  EXPECT_EQ(g.nearest_island(14.5f, 15), a);
  // This point already stands on column 8, which begins at x 16, while the one before lies in the
  // gap, 0.5 m from A and 1.5 m from B.
  EXPECT_EQ(g.nearest_island(16.5f, 15), b);
  // Both islands are equally far from x 15, and the lists are compared in order, so A must come
  // first on both graphs.
  EXPECT_EQ(g.islands_near(15, 15, 2), (std::vector<uint32_t>{a, b}));
}

TEST_P(PathGraphs, StraightReaches) {
  const PathGraph& g = *graph;
  EXPECT_FALSE(g.reach({-1, 1}, {1, 1})) << "from outside";
  EXPECT_TRUE(g.reach({1, 1}, {11, 25}));
  EXPECT_FALSE(g.reach({1, 1}, {17, 1})) << "across the gap";
  EXPECT_TRUE(g.reach_toward({15, 1}, {15, 9}, 8)) << "a skip of the whole length looks at nothing";
  // Skipping 15 m from x 1 starts the walk at x 16, B's near edge; a skip of 5 m starts it at x 6,
  // with the gap still ahead.
  EXPECT_TRUE(g.reach_toward({1, 1}, {17, 1}, 15)) << "only the part beyond the gap";
  EXPECT_FALSE(g.reach_toward({1, 1}, {17, 1}, 5));
  EXPECT_TRUE(g.reach_from_point({1, 0, 1}, {11, 25}));
  EXPECT_FALSE(g.reach_from_point({1, 0, 1}, {17, 1}));
}

TEST_P(PathGraphs, DistanceFields) {
  const PathGraph& g = *graph;
  const DistanceField field = g.flood_from(1, 1, 0);
  const auto there = g.field_value(field, 11, 1);
  ASSERT_TRUE(there);
  // The margin covers different ways of counting: the mesh's cost runs to the edge where a square
  // is entered, so x 11, entered at x 10, comes to 9 m.
  EXPECT_NEAR(*there, 10.0f, 1.5f);
  EXPECT_EQ(g.field_value(field, 17, 1), std::nullopt) << "the other island is not reached";
  const auto down = g.descend_field(field, 11, 1, 4);
  if (GetParam() == Kind::Mesh) {
    EXPECT_EQ(down, std::nullopt) << "the mesh never walks down a field";
  } else {
    ASSERT_TRUE(down);
    EXPECT_LT((*down)[0], 11.0f);
  }
}

TEST_P(PathGraphs, WaysOnOneIslandAndAcrossTwo) {
  const PathGraph& g = *graph;
  ASSERT_EQ(g.find_path(ws, {.tick = 1, .key = 1, .goal = {11, 25}}, {1, 1}, way), WayResult::Way);
  ASSERT_FALSE(way.empty());
  EXPECT_NEAR(way.back()[0], 11, 1e-4);
  EXPECT_NEAR(way.back()[1], 25, 1e-4);

  EXPECT_EQ(g.find_path(ws, {.tick = 1, .key = 2, .goal = {25, 1}}, {13, 1}, way), WayResult::NoWay);
  EXPECT_TRUE(way.empty());
  // The same request fails above without the detour flag, so the flag alone makes the difference.
  ASSERT_EQ(g.find_path(ws, {.tick = 1, .key = 2, .goal = {25, 1}, .allow_detour = true}, {13, 1}, way),
            WayResult::Way);
  EXPECT_EQ(g.island_at(way.front()[0], way.front()[1]), g.island_at(25, 1)) << "the detour start comes first";
  // B begins 3 m from the start and its first cell centre, at x 17, is 4 m away, so 4.5 m admits
  // only a start close across the gap.
  EXPECT_LE(std::hypot(way.front()[0] - 13, way.front()[1] - 1), 4.5f);

  std::vector<WorldPoint> points;
  ASSERT_EQ(g.find_path_from_point(ws, {.tick = 1, .key = 3, .goal = {11, 25}}, {1, 0, 1}, points),
            WayResult::Way);
  EXPECT_NEAR(points.back()[0], 11, 1e-4);
  EXPECT_NEAR(points.back()[2], 25, 1e-4);
  if (GetParam() == Kind::Grid) {
    EXPECT_TRUE(std::isnan(points.back()[1])) << "the grid knows no heights";
  }
}

TEST_P(PathGraphs, NoWayForUnplaceableRequests) {
  const PathGraph& g = *graph;
  const float nan = NAN;
  const std::pair<GroundPoint, GroundPoint> cases[] = {
      {{nan, 1}, {11, 25}}, {{1, 1}, {nan, 25}}, {{1, 1}, {200, 1}}, {{200, 1}, {1, 1}}};
  for (const auto& [start, goal] : cases) {
    EXPECT_EQ(g.find_path(ws, {.tick = 1, .key = 9, .goal = goal}, start, way), WayResult::NoWay);
  }
  // A refused request must leave no job behind; the queue of the graph not under test is empty
  // anyway, so both can be checked without a branch.
  EXPECT_TRUE(ws.nav.jobs.empty());
  EXPECT_TRUE(ws.grid.jobs.empty());
}

TEST_P(PathGraphs, APendingSearchContinuesAndAnotherGoalReplacesIt) {
  const PathGraph& g = *graph;
  // Askers in one tick spend its budget; the first one left over is queued.
  uint64_t key = 100;
  WayResult result = WayResult::Way;
  // The loop stops at the first answer other than a way, so just one asker is left waiting; the
  // upper bound ends it should the budget never run out.
  for (; key < 6000 && result == WayResult::Way; ++key) {
    result = g.find_path(ws, {.tick = 5, .key = key, .goal = {11, 25}}, {1, 1}, way);
  }
  ASSERT_EQ(result, WayResult::Pending);
  // The loop's increment still runs after the pending answer: if key 350 was queued, the loop
  // leaves with 351.
  const uint64_t waiting = key - 1;
  const WayQueue& jobs = GetParam() == Kind::Mesh ? ws.nav.jobs : ws.grid.jobs;
  ASSERT_EQ(jobs.size(), 1u);
  // Still tick 5, so the budget stays spent and the new goal can only take the old one's place in
  // the queue.
  EXPECT_EQ(g.find_path(ws, {.tick = 5, .key = waiting, .goal = {13, 25}}, {1, 1}, way), WayResult::Pending);
  ASSERT_EQ(jobs.size(), 1u) << "one job per key";
  EXPECT_EQ(jobs[0].goal, (GroundPoint{13, 25}));
  // A later tick brings a fresh budget; the way must end at the replacing goal, x 13, and the
  // finished job must leave the queue.
  ASSERT_EQ(g.find_path(ws, {.tick = 6, .key = waiting, .goal = {13, 25}}, {1, 1}, way), WayResult::Way);
  EXPECT_NEAR(way.back()[0], 13, 1e-4);
  EXPECT_TRUE(jobs.empty());
}

TEST_P(PathGraphs, WhatEachGraphLeavesOut) {
  const PathGraph& g = *graph;
  g.note_segment({1, 0, 1}, {1, 0, 5});
  const auto near = g.nearby_on_island({1, 0, 1}, 4, 10);
  cover::CoverPoints none;
  EXPECT_TRUE(g.cover_near(none, {1, 0, 1}, 10, 10).empty());
  // The mesh was built without links, so here it must answer as the grid does.
  EXPECT_FALSE(g.link_between({1, 0, 1}, {5, 0, 1}));
  if (GetParam() == Kind::Grid) {
    EXPECT_TRUE(near.empty());
  } else {
    EXPECT_FALSE(near.empty());
    // The note is visible only through the mesh's own query world, hence the cast; on a reference
    // it throws if the graph is of another type.
    EXPECT_EQ(dynamic_cast<const nav::MeshGraph&>(g).query().notes->notes.size(), 1u);
  }
}

// The lambda puts the graph's name in place of the parameter's index in each test's name, so a
// failure tells which graph it came from.
INSTANTIATE_TEST_SUITE_P(BothGraphs, PathGraphs, testing::Values(Kind::Mesh, Kind::Grid),
                         [](const auto& info) { return info.param == Kind::Mesh ? "Mesh" : "Grid"; });

}  // namespace
}  // namespace body
