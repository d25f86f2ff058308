// The radius growth and the reachability pass on grids drawn by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "nav/navgen/navgen.h"

namespace navgen {
namespace {

// A grid from rows of '#' (blocked) and '.' (open), row 0 first.
std::vector<uint8_t> grid_of(const std::vector<std::string>& rows) {
  std::vector<uint8_t> out;
  for (const auto& row : rows) {
    for (char c : row) out.push_back(c == '#' ? 1 : 0);
  }
  return out;
}

std::vector<std::string> rows_of(const std::vector<uint8_t>& grid, size_t n) {
  std::vector<std::string> out;
  for (size_t r = 0; r < n; ++r) {
    std::string row;
    for (size_t c = 0; c < n; ++c) row += grid[r * n + c] ? '#' : '.';
    out.push_back(row);
  }
  return out;
}

TEST(NavgenDisc, OffsetsFollowTheRadiusNotItsCeiling) {
  struct Case {
    double radius;
    size_t count;
  };
  for (const Case& c : {Case{0, 0}, Case{0.5, 1}, Case{1.0, 5}, Case{1.5, 9}, Case{3.0, 29}, Case{-2, 0}}) {
    EXPECT_EQ(disc_offsets(c.radius).size(), c.count) << c.radius;
  }
  using Offsets = std::vector<std::pair<int64_t, int64_t>>;
  EXPECT_EQ(disc_offsets(1.0), (Offsets{{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}}));
  EXPECT_EQ(disc_offsets(0.5), (Offsets{{0, 0}}));
}

TEST(NavgenInflate, OneBlockedCellGrowsIntoAPlusOrADisc) {
  NavgenSettings one{.radius = 1.0};
  EXPECT_EQ(rows_of(inflate(5, grid_of({".....", ".....", "..#..", ".....", "....."}), one), 5),
            (std::vector<std::string>{".....", "..#..", ".###.", "..#..", "....."}));
  NavgenSettings three{.radius = 3.0};
  auto grown = inflate(9, grid_of({".........", ".........", ".........", ".........", "....#....", ".........",
                                   ".........", ".........", "........."}),
                       three);
  EXPECT_EQ(std::count(grown.begin(), grown.end(), 1), 29);
  // The corners of the 7 × 7 square lie beyond 3 m.
  EXPECT_EQ(grown[1 * 9 + 1], 0);
  EXPECT_EQ(grown[1 * 9 + 4], 1);
}

TEST(NavgenInflate, GrowthAtTheBorderStaysInsideTheGrid) {
  EXPECT_EQ(rows_of(inflate(3, grid_of({"#..", "...", "..."}), NavgenSettings{.radius = 1.0}), 3),
            (std::vector<std::string>{"##.", "#..", "..."}));
}

TEST(NavgenInflate, OnlyWhatASeedReachesStaysOpen) {
  // Two open rooms split by a wall; the seed in the left one keeps it, the right one closes.
  const auto grid = grid_of({"..#..", "..#..", "..#..", "..#..", "..#.."});
  NavgenSettings s{.seeds = {{0.5, 0.5}}, .radius = 0};
  EXPECT_EQ(rows_of(inflate(5, grid, s), 5),
            (std::vector<std::string>{"..###", "..###", "..###", "..###", "..###"}));
  // A seed on the wall itself starts from the nearest open cell, the first in row order on a tie (left of it).
  s.seeds = {{2.2, 0.9}};
  EXPECT_EQ(rows_of(inflate(5, grid, s), 5)[0], "..###");
  // Without seeds the pass is skipped.
  s.seeds.clear();
  EXPECT_EQ(inflate(5, grid, s), grid);
}

TEST(NavgenInflate, ASeedWithNoOpenCellWithin32CellsStartsNothing) {
  const size_t n = 40;
  std::vector<uint8_t> grid(n * n, 1);
  grid[39 * n + 39] = 0;  // 39 cells from the seed on both axes
  NavgenSettings s{.seeds = {{0, 0}}, .radius = 0};
  const auto out = inflate(n, grid, s);
  EXPECT_EQ(std::count(out.begin(), out.end(), 1), static_cast<long>(n * n));
  // A seed within 32 cells of it finds it.
  s.seeds = {{7, 7}};
  EXPECT_EQ(inflate(n, grid, s)[39 * n + 39], 0);
  // Seeds far outside any grid, or not numbers, find nothing and do not crash.
  s.seeds = {{1e300, -1e300}, {std::nan(""), 3}};
  const auto none = inflate(n, grid, s);
  EXPECT_EQ(std::count(none.begin(), none.end(), 1), static_cast<long>(n * n));
}

}  // namespace
}  // namespace navgen
