// The bots' shared world of bodies as a game with bots gets it from the server's game creation: both sides share
// one world whose mesh graph and tank grid the warm-up filled (the swim grid only with gridswim, in its own
// program), a side-1 soldier's view finds a way on foot to every control point on its island, and a tank of base 1
// finds ways on the tank grid that keep off the hill tops and out of the basin's water.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "bots/attach/stand_in.h"
#include "bots/body/world.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_world.h"
#include "game_fixture.h"
#include "server/game.h"

namespace {

using base::Side;
using body::GroundPoint;
using body::WayResult;

constexpr uint64_t MAX_CALLS = 400;  // far more ticks than any way on the demo level needs

std::shared_ptr<body::BodyWorld> world_of(const sim::Sim& s) {
  auto one = bots::shared_world(*s.factories.at(Side::One));
  EXPECT_TRUE(one);
  EXPECT_EQ(one, bots::shared_world(*s.factories.at(Side::Two))) << "both sides share one world";
  return one;
}

// Whether the warm-up built the cell: forcing it again must not build.
bool filled(const body::GraphCell& cell) {
  bool built_now = false;
  const auto& graph = cell.get([&] {
    built_now = true;
    return std::unique_ptr<body::PathGraph>();
  });
  return !built_now && graph != nullptr;
}

std::unique_ptr<server::ServerGame> running_game() {
  auto game = server::testing::demo_game(8);
  game->sim.start_countdown = 0;
  game->sim.round_running = true;
  return game;
}

// The view of the first side-1 bot standing on foot, from the bot phase's kept slot.
std::optional<sim::BotView> side_one_soldier(server::ServerGame& game) {
  for (int t = 0; t < 600; ++t) {
    server::advance(game);
    for (const auto& [row, slot] : game.sim.bot_slots) {
      if (slot.view.team == Side::One && slot.view.soldier && !slot.view.seat && slot.view.sim) return slot.view;
    }
  }
  return std::nullopt;
}

// Asks the way as a caller does: again one tick later while it is pending.
template <class Ask>
WayResult ask_until_done(sim::BotView view, Ask ask) {
  WayResult r = WayResult::Pending;
  for (uint64_t i = 0; i < MAX_CALLS && r == WayResult::Pending; ++i) {
    r = ask(view);
    view.time += view.dt;
  }
  return r;
}

float ground_distance(GroundPoint a, GroundPoint b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

TEST(BodyWorldGame, WarmUpFillsTheMeshGraphAndTankGridButNotTheSwimGrid) {
  const sim::Sim s = server::new_game(server::testing::demo_level(), 4);
  const auto world = world_of(s);
  ASSERT_TRUE(world);
  EXPECT_TRUE(filled(world->graph));
  EXPECT_TRUE(filled(world->tank));
  bool swim_built_now = false;
  world->swim_grid.get([&] {
    swim_built_now = true;
    return std::unique_ptr<body::PathGraph>();
  });
  EXPECT_TRUE(swim_built_now) << "without gridswim the warm-up leaves the swim grid alone";
}

TEST(BodyWorldGame, ASideOneSoldierWalksToEveryControlPointOnItsIsland) {
  auto game = running_game();
  const auto world = world_of(game->sim);
  ASSERT_TRUE(world);
  const auto view = side_one_soldier(*game);
  ASSERT_TRUE(view);
  const body::PathGraph* graph = body::nav_graph(*world, *view);
  ASSERT_TRUE(graph);
  const auto own = graph->island_at_point({view->position.x, view->position.y - 1, view->position.z});
  ASSERT_TRUE(own && *own > 0);
  size_t reached = 0;
  std::vector<body::WorldPoint> way;
  for (const sim::ControlPointState& cp : game->sim.conquest->control_points) {
    const GroundPoint goal{cp.position.x, cp.position.z};
    const WayResult r = ask_until_done(*view, [&](const sim::BotView& v) {
      return body::walk_way(*world, v, goal, {}, {}, false, way);
    });
    if (graph->nearest_island(goal[0], goal[1]) != own) {
      EXPECT_EQ(r, WayResult::NoWay) << cp.name << " lies on another island";
      continue;
    }
    ASSERT_EQ(r, WayResult::Way) << cp.name;
    ASSERT_FALSE(way.empty());
    EXPECT_LT(ground_distance({way.back()[0], way.back()[2]}, goal), 0.5f) << cp.name;
    reached += 1;
  }
  EXPECT_GE(reached, 3u) << "both bases and the village";
}

TEST(BodyWorldGame, BaseOneTanksDriveRoundTheHillsAndTheBasin) {
  auto game = running_game();
  const auto world = world_of(game->sim);
  ASSERT_TRUE(world);
  const auto view = side_one_soldier(*game);
  ASSERT_TRUE(view);
  const gamemaker::DemoPlacement& tanks = gamemaker::DEMO_SPAWNERS[0].at;
  const GroundPoint start{float(tanks.x_m), float(tanks.z_m)};
  const auto& points = game->sim.conquest->control_points;
  const auto village = std::find_if(points.begin(), points.end(),
                                    [](const sim::ControlPointState& cp) { return cp.name.ends_with("Village"); });
  ASSERT_NE(village, points.end());
  const gamemaker::DemoPlacement& base2 = gamemaker::DEMO_SPAWNERS[1].at;
  // The straight line to base 2's tanks runs over the second hill's top.
  const GroundPoint goals[] = {{village->position.x, village->position.z}, {float(base2.x_m), float(base2.z_m)}};
  std::vector<GroundPoint> way;
  for (const GroundPoint goal : goals) {
    const WayResult r = ask_until_done(*view, [&](const sim::BotView& v) {
      return body::drive_way(*world, v, start, goal, {}, {}, way);
    });
    ASSERT_EQ(r, WayResult::Way) << goal[0] << ' ' << goal[1];
    ASSERT_FALSE(way.empty());
    EXPECT_LT(ground_distance(way.back(), goal), 3.0f);
    GroundPoint from = start;
    for (const GroundPoint& to : way) {
      const float length = ground_distance(from, to);
      for (float s = 0; s <= length; s += 1.0f) {
        const float k = length > 0 ? s / length : 0;
        const double x = from[0] + (to[0] - from[0]) * k, z = from[1] + (to[1] - from[1]) * k;
        const double h = gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, x, z);
        // The tank map blocks water (below 12 m) and hill tops (above 45 m); a 2 m grid cell may graze them.
        ASSERT_GT(h, 11.0) << "in the basin at " << x << ' ' << z;
        ASSERT_LT(h, 46.0) << "on a hill top at " << x << ' ' << z;
      }
      from = to;
    }
  }
}

}  // namespace
