// The grids on the demo level: its path-finding settings, the walking course's cells, every control point
// reachable from the spawn points over the infantry grid, and the same grids from one worker and from four.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>

#include "gamemaker/level_course.h"
#include "gamemaker/level_transports.h"
#include "nav/navgen/navgen.h"
#include "support/demo_game_suite.h"

namespace navgen {
namespace {

class NavgenDemo : public sim::testing::DemoGameSuite {};

// The open cells connected to cell `from` over the four neighbours.
std::vector<uint8_t> flood(const std::vector<uint8_t>& grid, uint64_t n, uint64_t from) {
  std::vector<uint8_t> seen(grid.size(), 0);
  if (grid[from]) return seen;
  std::deque<uint64_t> queue{from};
  seen[from] = 1;
  while (!queue.empty()) {
    const uint64_t c = queue.front();
    queue.pop_front();
    const uint64_t x = c % n, z = c / n;
    auto visit = [&](uint64_t t) {
      if (!grid[t] && !seen[t]) seen[t] = 1, queue.push_back(t);
    };
    if (x > 0) visit(c - 1);
    if (x + 1 < n) visit(c + 1);
    if (z > 0) visit(c - n);
    if (z + 1 < n) visit(c + n);
  }
  return seen;
}

// The level's control and spawn points that seed the grids, in the world's order.
std::vector<std::pair<double, double>> seed_points(const sim::Level& level) {
  std::vector<std::pair<double, double>> out;
  for (const auto& o : level.world.static_objects) {
    if (seed_object(level.world, o)) out.emplace_back(o.position.x, o.position.z);
  }
  return out;
}

// FNV-1a over the bytes of a grid: the pinned digests below are the same on every system.
uint64_t digest(const std::vector<uint8_t>& bytes, uint64_t h = 0xcbf29ce484222325ull) {
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

// The demo level's grids, as the Linux build makes them; the Windows build must make the same.
constexpr uint64_t DEMO_INFANTRY_GRID_DIGEST = 0xf42995f8a243368bull;
constexpr uint64_t DEMO_TANK_GRID_DIGEST = 0x871a78ff794c7165ull;

uint64_t cell(uint64_t n, double x, double z) { return static_cast<uint64_t>(z) * n + static_cast<uint64_t>(x); }

TEST_F(NavgenDemo, TheLevelsSettingsScriptIsReadPerKind) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  const NavgenSettings infantry = settings(*level, AgentKind::Infantry);
  EXPECT_EQ(infantry.radius, 1.0);
  EXPECT_EQ(infantry.depth, 1.5);
  ASSERT_GE(infantry.seeds.size(), 3u);
  EXPECT_EQ(infantry.seeds[0], std::make_pair(1030.0, 1020.0));
  EXPECT_EQ(infantry.seeds[1], std::make_pair(912.0, 690.0));
  // Then the level's control and spawn points.
  EXPECT_EQ(infantry.seeds.size(), 2 + seed_points(*level).size());
  const NavgenSettings tank = settings(*level, AgentKind::Tank);
  EXPECT_EQ(tank.radius, 3.0);
  EXPECT_EQ(tank.seeds[1], std::make_pair(900.0, 690.0));
}

TEST_F(NavgenDemo, TheInfantryGridKeepsTheControlPointsReachableAndClosesTheCourse) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  const uint64_t n = grid_side(*level);
  ASSERT_EQ(n, 2048u);
  const auto grid = terrain_pass(*level, settings(*level, AgentKind::Infantry), 4);
  const auto points = seed_points(*level);
  ASSERT_FALSE(points.empty());

  // The first spawn point's nearest open cell reaches every control and spawn point that stands on open ground,
  // but for the island's control point, which the basin's deep water parts from the mainland.
  uint64_t start = cell(n, points[0].first, points[0].second);
  const auto reach = flood(grid, n, start);
  ASSERT_EQ(grid[start], 0) << "the first seed point stands on blocked ground";
  bool island_seen = false;
  for (const auto& [x, z] : points) {
    const uint64_t c = cell(n, x, z);
    const bool island = std::hypot(x - gamemaker::DEMO_ISLAND_FLAG_X_M, z - gamemaker::DEMO_ISLAND_FLAG_Z_M) < 1;
    island_seen = island_seen || island;
    if (!grid[c]) {
      EXPECT_EQ(static_cast<bool>(reach[c]), !island) << x << "/" << z << (island ? " is joined" : " is cut off");
    }
  }
  EXPECT_TRUE(island_seen);
  EXPECT_EQ(grid[cell(n, gamemaker::DEMO_ISLAND_FLAG_X_M, gamemaker::DEMO_ISLAND_FLAG_Z_M)], 0) << "the island is open";

  // The course: the tower's top is walled in by its sides (faces in the height band), the pit by its walls, and the
  // 1 m doorway closes once the wall grows by the infantry radius; ground beside the course stays open, and so
  // does the ground east of the doorway wall's raised floor (the floor itself lies in the height band).
  const auto& p = gamemaker::DEMO_COURSE;
  EXPECT_EQ(grid[cell(n, p.x_m + 2, p.z_m + 2)], 1) << "tower";
  EXPECT_EQ(grid[cell(n, p.x_m + 32, p.z_m + 2)], 1) << "pit";
  EXPECT_EQ(grid[cell(n, p.x_m + 22, p.z_m + 2)], 1) << "doorway";
  EXPECT_EQ(grid[cell(n, p.x_m + 6, p.z_m + 10)], 0) << "beside the course";
  EXPECT_EQ(grid[cell(n, p.x_m + 28, p.z_m + 2)], 0) << "behind the doorway wall";
  EXPECT_TRUE(reach[cell(n, p.x_m + 28, p.z_m + 2)]) << "around the wall's ends";
}

TEST_F(NavgenDemo, GridsDoNotDependOnTheWorkerCount) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  const NavgenSettings infantry = settings(*level, AgentKind::Infantry);
  EXPECT_EQ(terrain_pass(*level, infantry, 1), terrain_pass(*level, infantry, 4));
  const auto map = pathmap(*level, AgentKind::Tank);
  ASSERT_TRUE(map);
  const auto one = generate(*level, *map, 1);
  const auto four = generate(*level, *map, 4);
  ASSERT_TRUE(one && four);
  EXPECT_EQ(one->cells, four->cells);
  EXPECT_EQ(one->water, four->water);
  EXPECT_NE(std::count(one->water.begin(), one->water.end(), 1), 0) << "the basin lies under water";

  const uint64_t infantry_digest = digest(terrain_pass(*level, infantry, 4));
  const uint64_t tank_digest = digest(one->water, digest(one->cells));
  std::printf("demo grids: infantry %016llx, tank %016llx\n", static_cast<unsigned long long>(infantry_digest),
              static_cast<unsigned long long>(tank_digest));
  EXPECT_EQ(infantry_digest, DEMO_INFANTRY_GRID_DIGEST);
  EXPECT_EQ(tank_digest, DEMO_TANK_GRID_DIGEST);
}

}  // namespace
}  // namespace navgen
