// The shared world with gridswim on: the warm-up also fills the swim grid and a swim request searches it with the
// swim slot, while a world whose level gave no swim grid drives such a request on the tank grid. The switch is
// read once a process, so these tests run alone in their program, each setting it before anything reads it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bots/attach/stand_in.h"
#include "bots/body/world.h"
#include "game_fixture.h"
#include "gamemaker/level_world.h"
#include "server/game.h"
#include "support/test_os.h"

namespace {

using base::Side;
using body::GroundPoint;
using body::WayResult;

bool grid_searched(const body::WayWorkspace& slot) {
  return slot.grid.first.generation > 0 || slot.grid.second.generation > 0;
}

WayResult swim_from_base_one(body::BodyWorld& world, sim::BotView view, std::vector<GroundPoint>& way) {
  const gamemaker::DemoPlacement& tanks = gamemaker::DEMO_SPAWNERS[0].at;
  const body::WorldPoint start{float(tanks.x_m), 21.0f, float(tanks.z_m)};
  WayResult r = WayResult::Pending;
  for (int i = 0; i < 200 && r == WayResult::Pending; ++i) {
    r = body::drive_way_from(world, view, true, start, {1040, 1040}, {}, false, way);
    view.time += view.dt;
  }
  return r;
}

TEST(BodyWorldGridswim, TheWarmUpFillsTheSwimGridAndSwimRequestsSearchIt) {
  test_os::set_env("CORVALISK_NAV_TANKS", "gridswim");
  const sim::Sim s = server::new_game(server::testing::demo_level(), 2);
  const auto world = bots::shared_world(*s.factories.at(Side::One));
  ASSERT_TRUE(world);
  bool built_now = false;
  const auto& swim = world->swim_grid.get([&] {
    built_now = true;
    return std::unique_ptr<body::PathGraph>();
  });
  EXPECT_FALSE(built_now) << "the warm-up built it";
  ASSERT_TRUE(swim);
  const sim::BotView view{.sim = &s, .time = 10.0, .dt = 1.0f / 30};
  std::vector<GroundPoint> way;
  EXPECT_EQ(swim_from_base_one(*world, view, way), WayResult::Way);
  EXPECT_FALSE(way.empty());
  EXPECT_TRUE(grid_searched(world->swim));
  EXPECT_FALSE(grid_searched(world->drive));
}

TEST(BodyWorldGridswim, WithoutASwimGridASwimRequestDrivesOnTheTankGrid) {
  test_os::set_env("CORVALISK_NAV_TANKS", "gridswim");
  const sim::Sim s = server::new_game(server::testing::demo_level(), 0);
  const sim::BotView view{.sim = &s, .time = 10.0, .dt = 1.0f / 30};
  body::BodyWorld world;
  world.swim_grid.get([] { return std::unique_ptr<body::PathGraph>(); });  // as a level without a tank grid leaves it
  std::vector<GroundPoint> way;
  EXPECT_EQ(swim_from_base_one(world, view, way), WayResult::Way);
  EXPECT_TRUE(grid_searched(world.drive));
  EXPECT_FALSE(grid_searched(world.swim));
}

}  // namespace
