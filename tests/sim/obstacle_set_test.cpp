// The obstacle grid: its size and cells, the cap on its axes, obstacles that do not count, and the query's walk
// over the cells a segment crosses.
#include "sim/obstacle/obstacle_set.h"

#include <gtest/gtest.h>

#include <cmath>

namespace obstacle {
namespace {

sim::Obstacle at(float x, float z, float r) { return sim::Obstacle{.centre = {x, 0, z}, .radius = r}; }

std::vector<uint32_t> ask(const ObstacleSet& set, sim::Vec3 a, sim::Vec3 d) {
  std::vector<uint32_t> out{99};
  query(set, a, d, out);
  return out;
}

TEST(ObstacleSet, NoUsableObstacleGivesOneEmptyCell) {
  std::vector<sim::Obstacle> none;
  std::vector<sim::Obstacle> bad = {at(NAN, 0, 1), at(0, INFINITY, 1), at(0, 0, NAN)};
  for (const auto& list : {none, bad}) {
    ObstacleSet set = build(list, 1.0f);
    EXPECT_EQ(set.nx, 1u);
    EXPECT_EQ(set.nz, 1u);
    EXPECT_EQ(set.cell_starts, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(set.origin_x, 0.0f);
    EXPECT_TRUE(ask(set, {0, 0, 0}, {100, 0, 100}).empty());
  }
}

TEST(ObstacleSet, CellsHoldTheirObstaclesInIncreasingIndex) {
  std::vector<sim::Obstacle> list = {at(0, 0, 1), at(100, 0, 1), at(50, 50, 40), at(NAN, 0, 1), at(0, 0, 2)};
  ObstacleSet set = build(list, 1.0f);
  EXPECT_EQ(set.origin_x, -3.0f);  // x − (r + margin) of the last obstacle
  EXPECT_EQ(set.origin_z, -3.0f);
  EXPECT_EQ(set.nx, 4u);  // floor((102 − (−3)) / 32) + 1
  EXPECT_EQ(set.nz, 3u);  // floor((91 − (−3)) / 32) + 1
  ASSERT_EQ(set.cell_starts.size(), set.nx * set.nz + 1);
  for (uint64_t c = 0; c < set.nx * set.nz; ++c) {
    auto from = set.cell_items.begin() + set.cell_starts[c], to = set.cell_items.begin() + set.cell_starts[c + 1];
    EXPECT_TRUE(std::is_sorted(from, to));
  }
  // A segment along z at x = 0 crosses one column.
  EXPECT_EQ(ask(set, {0, 0, -10}, {0, 0, 20}), (std::vector<uint32_t>{0, 2, 4}));
  EXPECT_EQ(ask(set, {100, 5, 0}, {0, 0, 0}), (std::vector<uint32_t>{1}));  // x = 100 lies past the third's column
  EXPECT_EQ(ask(set, {90, 5, 0}, {0, 0, 0}), (std::vector<uint32_t>{2}));
  EXPECT_EQ(ask(set, {-2, 0, 0}, {104, 0, 0}), (std::vector<uint32_t>{0, 1, 2, 4}));
  EXPECT_TRUE(ask(set, {NAN, 0, 0}, {1, 0, 0}).empty());
  EXPECT_TRUE(ask(set, {0, 0, 0}, {INFINITY, 0, 0}).empty());
}

TEST(ObstacleSet, DiagonalSegmentListsOnlyTheRowsItCrosses) {
  // Obstacles at the corners of a 10 × 10 cell grid.
  std::vector<sim::Obstacle> list;
  for (int x = 0; x < 10; ++x) {
    for (int z = 0; z < 10; ++z) list.push_back(at(16.0f + 32 * x, 16.0f + 32 * z, 1));
  }
  ObstacleSet set = build(list, 1.0f);
  auto out = ask(set, {14, 0, 14}, {288, 0, 288});  // along the diagonal
  for (uint32_t i : out) EXPECT_LE(std::abs(static_cast<int>(i / 10) - static_cast<int>(i % 10)), 1) << i;
  EXPECT_GE(out.size(), 10u);
  // Reversed ends give the same list.
  EXPECT_EQ(ask(set, {302, 0, 302}, {-288, 0, -288}), out);
}

TEST(ObstacleSet, AxesAreCappedAndTheLastCellTakesTheRest) {
  std::vector<sim::Obstacle> list = {at(0, 0, 1), at(200000, 0, 1)};
  ObstacleSet set = build(list, 1.0f);
  EXPECT_EQ(set.nx, MAX_CELLS_PER_AXIS);
  EXPECT_EQ(set.nz, 1u);
  EXPECT_EQ(ask(set, {199990, 0, 0}, {20, 0, 0}), (std::vector<uint32_t>{1}));
  EXPECT_EQ(ask(set, {150000, 0, 0}, {1, 0, 0}), (std::vector<uint32_t>{1}));  // past the last column's edge
}

TEST(ObstacleSet, HugeObstacleIsReturnedByEveryQueryWithoutFillingTheGrid) {
  std::vector<sim::Obstacle> list = {at(0, 0, 1), at(0, 0, 5000), at(500, 500, 1)};
  ObstacleSet set = build(list, 1.0f);
  EXPECT_EQ(set.wide, (std::vector<uint32_t>{1}));
  EXPECT_LE(set.cell_items.size(), 2u);
  EXPECT_EQ(ask(set, {500, 0, 500}, {1, 0, 0}), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(ask(set, {3000, 0, 3000}, {1, 0, 0}), (std::vector<uint32_t>{1}));
}

}  // namespace
}  // namespace obstacle
