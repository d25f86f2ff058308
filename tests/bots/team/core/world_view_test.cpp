// The world view on the demo island: water crossings sampled every 4 m and never more than 4096 times, ground and
// water without terrain, the overhead test, islands, and way costs; and the same questions asked while the body
// world's warm-up threads have just finished (labelled threads for the ThreadSanitizer build).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bots/team/world_view.h"
#include "sim/level.h"
#include "team_game.h"

namespace {

struct Fixture {
  std::unique_ptr<sim::Sim> sim = team_test::team_game(2);
  std::shared_ptr<body::BodyWorld> world = bots::shared_world(*sim->factories.at(base::Side::One));
  sim::BotView view{.sim = sim.get(), .dt = 1.0f / 30};
  std::vector<uint32_t> islands;
};

TEST(WorldView, TheDemoIslandsGroundAndWater) {
  Fixture f;
  const team::MemberWorldView w(f.view, *f.world, f.islands);
  const float water = static_cast<float>(f.sim->level.world.water_level);
  EXPECT_EQ(w.water_level(), water);
  EXPECT_EQ(w.ground(-1e6f, -1e6f), water) << "outside the terrain: the water level";
  EXPECT_EQ(w.ground(std::nanf(""), 0), water);
  EXPECT_FALSE(w.open_above(-1e6f, -1e6f, 50)) << "no terrain, no answer";
  EXPECT_GE(w.ground(100, 100), water);
}

TEST(WorldView, WaterCrossingsAreSampledBoundedly) {
  Fixture f;
  const team::MemberWorldView w(f.view, *f.world, f.islands);
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(w.crosses_water({0, 0, 0}, {3, 0, 0})) << "one sample only: the end points are not sampled";
  EXPECT_FALSE(w.crosses_water({0, 0, 0}, {nan, 0, 0}));
  EXPECT_FALSE(w.crosses_water({0, 0, 0}, {inf, 0, 0}));
  EXPECT_FALSE(w.crosses_water({-3e38f, 0, 0}, {3e38f, 0, 3e38f})) << "an infinite distance";
  (void)w.crosses_water({-1e7f, 0, -1e7f}, {1e7f, 0, 1e7f});  // 4096 samples, not millions
}

TEST(WorldView, IslandsAndWaysAnswerOnTheDemoMesh) {
  Fixture f;
  const team::MemberWorldView w(f.view, *f.world, f.islands);
  EXPECT_EQ(w.nav_connected({-1e6f, 0, -1e6f}, {0, 0, 0}, 30), bots::Connected::CannotTell) << "off the graph";
  const float nan = std::nanf("");
  EXPECT_EQ(w.nav_connected({nan, nan, nan}, {nan, 0, nan}, 30), bots::Connected::CannotTell);
  std::vector<bots::Vec3> way{{1, 2, 3}};
  w.route({-1e6f, 0, -1e6f}, {-1e6f, 0, -1e6f + 10}, 10, 5, way);
  EXPECT_TRUE(way.empty());
  EXPECT_FALSE(w.route_cost({nan, 0, nan}, {nan, 0, nan}, 10).has_value());
}

TEST(TeamThreads, WorldViewCallsAfterTheWarmUpWorkers) {
  // Attaching the bots warms the body world's graphs on worker threads that finish before the game exists.
  auto s = team_test::team_game(8);
  const auto world = bots::shared_world(*s->factories.at(base::Side::Two));
  ASSERT_NE(world, nullptr);
  const sim::BotView view{.sim = s.get(), .dt = 1.0f / 30};
  std::vector<uint32_t> islands;
  const team::MemberWorldView w(view, *world, islands);
  for (int i = 0; i < 20; ++i) {
    const bots::Vec3 a{10.0f * i, 0, 5.0f * i};
    const bots::Vec3 b{200.0f - 7.0f * i, 0, 150.0f - 3.0f * i};
    (void)w.nav_connected(a, b, 30);
    (void)w.route_cost(a, b, 10);
    (void)w.crosses_water(a, b);
    (void)w.open_above(a.x, a.z, 40);
  }
  for (int i = 0; i < 60; ++i) sim::tick(*s);
  EXPECT_FALSE(team_test::shared_team(*s, base::Side::One).held());
}

}  // namespace
