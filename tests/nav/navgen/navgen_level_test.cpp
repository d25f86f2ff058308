// The generated grids on small levels of 1 m terrain cells: slope, water depth and material marks, obstacle faces
// in the kind's height band, worker counts, the tank grid and the level's path-map slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "formats/pathmap.h"
#include "gamemaker/pathmap_writer.h"
#include "nav/navgen/navgen.h"
#include "support/obstacle_level.h"

namespace navgen {
namespace {

constexpr uint64_t N = 32;

// The level's terrain: N × N samples one metre apart, height = base + rise × x (in metres).
void terrain(sim::Level& level, double base_m, double rise_per_m, uint8_t material = 0) {
  auto& w = level.world;
  w.world_size = N;
  w.res = N;
  w.y_scale = rise_per_m > 0 ? rise_per_m : 1;
  w.sea_floor_level = 0;
  w.heightmap.assign(N * N, 0);
  for (uint64_t r = 0; r < N; ++r) {
    for (uint64_t c = 0; c < N; ++c) {
      w.heightmap[r * N + c] = static_cast<uint16_t>(std::lround((base_m / w.y_scale + (rise_per_m > 0 ? c : 0)) * 256));
    }
  }
  w.material_size = N;
  w.material_map = std::vector<uint8_t>(N * N, material);
}

NavgenSettings raw(double depth, double slope = 30) {
  return NavgenSettings{.depth = depth, .slope = slope, .radius = 0, .low = 0.4, .high = 2.0};
}

TEST(NavgenLevel, CellsAreMarkedBySlopeThenDepthThenMaterial) {
  struct Case {
    const char* what;
    double base_m, rise, water_m, depth;
    uint8_t material;
    uint8_t blocked;
  };
  const Case cases[] = {
      {"26.6 degrees is walkable", 10, 0.5, 0, 1.5, 0, 0},
      {"31 degrees is too steep", 10, 0.6, 0, 1.5, 0, 1},
      {"1.4 m under water wades", 10, 0, 11.4, 1.5, 0, 0},
      {"1.6 m under water is too deep", 10, 0, 11.6, 1.5, 0, 1},
      {"tanks wade nothing", 10, 0, 10.1, 0, 0, 1},
      {"material 7 blocks", 10, 0, 0, 1.5, 7, 1},
      {"material 6 does not", 10, 0, 0, 1.5, 6, 0},
  };
  sim::testing::ObstacleLevel files;
  for (const Case& c : cases) {
    auto level = files.level("");
    terrain(*level, c.base_m, c.rise, c.material);
    level->world.water_level = c.water_m;
    const auto grid = terrain_pass(*level, raw(c.depth), 2);
    ASSERT_EQ(grid.size(), N * N);
    EXPECT_EQ(grid[5 * N + 5], c.blocked) << c.what;
    EXPECT_EQ(grid[(N - 1) * N + 3], c.blocked) << c.what << " (last row)";
  }
}

TEST(NavgenLevel, AnObstacleFaceBlocksUpToTheTopOfTheBandInclusive) {
  sim::testing::ObstacleLevel files;
  files.box_mesh("demo/plate", {-1, 2, -1}, {1, 2, 1});
  files.box_mesh("demo/high_plate", {-1, 2.001f, -1}, {1, 2.001f, 1});
  constexpr std::string_view script = R"(GeometryTemplate.create StandardMesh Plate_M
GeometryTemplate.file demo/plate
GeometryTemplate.create StandardMesh HighPlate_M
GeometryTemplate.file demo/high_plate
ObjectTemplate.create SimpleObject Plate
ObjectTemplate.geometry Plate_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.create SimpleObject HighPlate
ObjectTemplate.geometry HighPlate_M
ObjectTemplate.hasCollisionPhysics 1
Object.create Plate
Object.absolutePosition 10/0/10
Object.create HighPlate
Object.absolutePosition 20/0/20
)";
  auto level = files.level(script);
  terrain(*level, 0, 0);
  level->world.sea_floor_level = 0;
  const auto grid = terrain_pass(*level, raw(1.5), 1);
  // The plate spans x and z from 9 to 11; its samples' cells are trunc(x + 0.5): 9, 10 and 11.
  std::vector<uint64_t> blocked;
  for (uint64_t i = 0; i < grid.size(); ++i) {
    if (grid[i]) blocked.push_back(i);
  }
  std::vector<uint64_t> expected;
  for (uint64_t z = 9; z <= 11; ++z) {
    for (uint64_t x = 9; x <= 11; ++x) expected.push_back(z * N + x);
  }
  EXPECT_EQ(blocked, expected);
}

// The ground's heights end at its last sample, (res - 1) × cell = 30 m on a 32 m level of 2 m cells. The grid
// opens every cell whose corner has a height, and the radius growth closes only the cell next to the strip
// without ground on the far sides; nothing lies off the grid to close the near sides' first cells. (The mesh
// keeps its radius and a cell off all four edges, so there the two differ.)
TEST(NavgenLevel, TheGridIsOpenUpToTheGroundsEdgeLessItsRadiusOnTheFarSides) {
  sim::testing::ObstacleLevel files;
  auto level = files.level("");
  terrain(*level, 10, 0);
  auto& w = level->world;
  w.res = N / 2;
  w.heightmap.assign(w.res * w.res, static_cast<uint16_t>(10 * 256));
  const auto grid = terrain_pass(*level, defaults(AgentKind::Infantry), 2);
  ASSERT_EQ(grid.size(), N * N);
  for (uint64_t k = 0; k < N; ++k) {
    const uint8_t want = k < 30 ? 0 : 1;  // 30: grown from 31, which has no ground
    EXPECT_EQ(grid[7 * N + k], want) << "x " << k;
    EXPECT_EQ(grid[k * N + 7], want) << "z " << k;
  }
}

TEST(NavgenLevel, TheGridDoesNotDependOnTheWorkerCount) {
  sim::testing::ObstacleLevel files;
  auto level = files.level("");
  terrain(*level, 10, 0.55);
  // Steps of ground: a slope that flips across the 30 degree limit from row to row.
  for (uint64_t r = 0; r < N; r += 3) {
    for (uint64_t c = 0; c < N; ++c) level->world.heightmap[r * N + c] += static_cast<uint16_t>(40 * (c % 5));
  }
  level->world.material_map->at(7 * N + 9) = 7;
  NavgenSettings s = defaults(AgentKind::Infantry);
  s.seeds = {{3, 3}};
  const auto one = terrain_pass(*level, s, 1);
  for (uint64_t workers : {2, 3, 4, 7, 64}) EXPECT_EQ(terrain_pass(*level, s, workers), one) << workers;
  EXPECT_NE(std::count(one.begin(), one.end(), 0), 0);
}

TEST(NavgenLevel, PathMapsAreReadOrGeneratedOrAbsent) {
  sim::testing::ObstacleLevel files;
  const gamemaker::PathMapShape shape{.tile_cols_log2 = 1, .tile_rows_log2 = 1, .tile_units_log2 = 4};
  std::vector<uint8_t> cells(N * N, 0);
  cells[3 * N + 4] = 1;
  files.raw_file("maps/demo/Pathfinding/Infantry1Level0Map.raw", gamemaker::pathmap_bytes(shape, cells));
  files.raw_file("maps/demo/Pathfinding/Tank0Level0Map.raw", {1, 2, 3});
  auto level = files.level("");
  terrain(*level, 5, 0);
  level->world.terrain_file = "maps/demo/Terrain";

  EXPECT_EQ(pathmap_path(*level, AgentKind::Tank), "maps/demo/Pathfinding/Tank0Level0Map.raw");
  EXPECT_TRUE(has_pathmap(*level, AgentKind::Infantry));
  const auto infantry = level_pathmap(*level, AgentKind::Infantry);
  ASSERT_TRUE(infantry);
  EXPECT_EQ(infantry->cells, cells);
  EXPECT_EQ(level_pathmap(*level, AgentKind::Infantry), infantry);  // one slot, one value
  // A file that does not decode gives none, even when grids may be generated.
  EXPECT_TRUE(has_pathmap(*level, AgentKind::Tank));
  EXPECT_EQ(load_pathmap(*level, AgentKind::Tank, true), nullptr);

  level->world.terrain_file = "Terrain";  // no folder: "/Pathfinding/..."
  EXPECT_EQ(pathmap_path(*level, AgentKind::Infantry), "/Pathfinding/Infantry1Level0Map.raw");
  EXPECT_FALSE(has_pathmap(*level, AgentKind::Infantry));
  EXPECT_EQ(load_pathmap(*level, AgentKind::Infantry, false), nullptr);
  const auto made = load_pathmap(*level, AgentKind::Infantry, true);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->width, N);
  EXPECT_EQ(made->bits, 1u);
  EXPECT_EQ(made->cells, terrain_pass(*level, settings(*level, AgentKind::Infantry), 1));
}

TEST(NavgenLevel, TheTankGridTakesTheMarksNearAndUnderTheWater) {
  sim::testing::ObstacleLevel files;
  auto level = files.level("");
  terrain(*level, 0, 0);
  // Three bands of ground along z: deep under water (rows 0-9), at the shore (10-19), high and dry (20-31).
  for (uint64_t r = 0; r < N; ++r) {
    const double h = r < 10 ? 8.5 : r < 20 ? 10.5 : 13;
    for (uint64_t c = 0; c < N; ++c) level->world.heightmap[r * N + c] = static_cast<uint16_t>(h * 256);
  }
  level->world.water_level = 10;
  level->world.material_map->at(15 * N + 15) = 7;  // shore, material-blocked
  level->world.material_map->at(5 * N + 5) = 7;    // under water
  level->world.material_map->at(25 * N + 25) = 7;  // dry: the path map decides
  pathmap::PathMap map{.width = N, .height = N, .bits = 2, .cells = std::vector<uint8_t>(N * N, 2)};
  const auto grid = generate(*level, map, 4);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->bits, 2u);
  EXPECT_EQ(grid->water[5 * N + 20], 1);
  EXPECT_EQ(grid->water[15 * N + 20], 0);
  // Grown by the tank radius (3 m) around the marks; everywhere else the marks are open.
  EXPECT_EQ(grid->cells[5 * N + 20], 0);
  EXPECT_EQ(grid->cells[5 * N + 8], 1);
  EXPECT_EQ(grid->cells[5 * N + 9], 0);
  EXPECT_EQ(grid->cells[15 * N + 20], 0);
  EXPECT_EQ(grid->cells[17 * N + 16], 1);
  EXPECT_EQ(grid->cells[25 * N + 20], 2);  // the path map's value above the shore
  EXPECT_EQ(grid->cells[25 * N + 25], 2);

  pathmap::PathMap small{.width = N / 2, .height = N / 2, .bits = 1, .cells = std::vector<uint8_t>(N * N / 4, 0)};
  EXPECT_FALSE(generate(*level, small, 1));
}

}  // namespace
}  // namespace navgen
