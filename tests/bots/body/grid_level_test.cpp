// The demo level's grid graphs: the tank grid from its shipped tank path map, with partly blocked cells and
// regions over every free cell, and the swim grid from the tank navigation grid with its water marks; a way
// between the two spawn points' neighbourhoods on the tank grid.
#include <gtest/gtest.h>

#include "bots/body/grid_level.h"
#include "gamemaker/demo_level.h"
#include "nav/navgen/navgen.h"

namespace paths {
namespace {

TEST(GridLevel, TheDemoLevelsTankAndSwimGrids) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  const auto map = navgen::level_pathmap(level, navgen::AgentKind::Tank);
  ASSERT_TRUE(map);
  const auto tank = tank_graph(level);
  ASSERT_TRUE(tank);
  EXPECT_EQ(tank->side, std::min(map->width, map->height) / 2);
  EXPECT_TRUE(tank->water.empty());
  uint64_t free_cells = 0, counted = 0;
  for (uint64_t i = 0; i < tank->blocked.size(); ++i) free_cells += tank->blocked[i] == 0;
  for (const uint32_t size : tank->region_sizes) counted += size;
  EXPECT_EQ(counted, free_cells);
  EXPECT_GT(free_cells, tank->side * tank->side / 2);

  const auto swim = swim_graph(level);
  ASSERT_TRUE(swim);
  EXPECT_EQ(swim->side, tank->side);
  EXPECT_EQ(swim->water.size(), swim->side * swim->side);

  body::WayWorkspace ws;
  std::vector<GroundPoint> way;
  body::WayResult result = body::WayResult::Pending;
  for (uint64_t tick = 1; tick < 20 && result == body::WayResult::Pending; ++tick) {
    result = tank->find_path(ws, {.tick = tick, .goal = {1800, 1800}, .allow_detour = true}, {210, 190}, way);
  }
  EXPECT_EQ(result, body::WayResult::Way);
  EXPECT_FALSE(way.empty());
}

}  // namespace
}  // namespace paths
