// The shared world's way searches on the demo level allocate nothing once their slots have grown: a side-1
// soldier of a game with bots walks to every control point and beyond, and base 1's tank drives the same goals
// on the tank grid, round after round, the last round counted.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "../game_fixture.h"
#include "bots/attach/stand_in.h"
#include "bots/body/world.h"
#include "server/game.h"
#include "support/counting_new.h"

namespace {

using body::GroundPoint;
using body::WayResult;

TEST(BodyWays, WalkingAndDrivingOnTheDemoLevelAllocateNothingOnceWarm) {
  auto game = server::testing::demo_game(8);
  game->sim.start_countdown = 0;
  game->sim.round_running = true;
  const auto world = bots::shared_world(*game->sim.factories.at(base::Side::One));
  ASSERT_TRUE(world);
  std::optional<sim::BotView> found;
  for (int t = 0; t < 600 && !found; ++t) {
    server::advance(*game);
    for (const auto& [row, slot] : game->sim.bot_slots) {
      if (slot.view.team == base::Side::One && slot.view.soldier && !slot.view.seat && slot.view.sim) {
        found = slot.view;
        break;
      }
    }
  }
  ASSERT_TRUE(found);
  sim::BotView view = *found;
  std::vector<GroundPoint> goals;
  for (const sim::ControlPointState& cp : game->sim.conquest->control_points) {
    goals.push_back({cp.position.x, cp.position.z});
    goals.push_back({cp.position.x + 25, cp.position.z - 15});
  }
  const GroundPoint avoid[] = {{1000, 1000}};
  std::vector<body::WorldPoint> walked;
  std::vector<GroundPoint> driven;
  int ways = 0;
  const auto round = [&] {
    for (const GroundPoint& goal : goals) {
      for (int asked = 0; asked < 60; ++asked) {
        view.time += view.dt;
        if (body::walk_way(*world, view, goal, {}, avoid, false, walked) != WayResult::Pending) break;
      }
      ways += walked.empty() ? 0 : 1;
      for (int asked = 0; asked < 60; ++asked) {
        view.time += view.dt;
        if (body::drive_way(*world, view, {230, 200}, goal, avoid, {}, driven) != WayResult::Pending) break;
      }
      ways += driven.empty() ? 0 : 1;
    }
  };
  round();
  round();
  const uint64_t allocations = counting_new::allocations_of(round);
  EXPECT_EQ(allocations, 0u);
  EXPECT_GT(ways, 12);
}

}  // namespace
