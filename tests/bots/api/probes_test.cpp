// The bots' probes on the demo level against answers worked out by hand from its height function and its shapes:
// lines over a hill and into the cottage's walls, floors under the cottage's roof and floor, the view through its
// glazed window, the water of the basin, and points off the map; and once through the view a bot is handed.
#include "bots/api/probes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/level_house.h"
#include "gamemaker/scripts_writer.h"
#include "sim/bot_controller.h"
#include "sim/level.h"
#include "sim/sim.h"
#include "support/demo_game_suite.h"
#include "support/demo_level_queries.h"

namespace bot_api {
namespace {

using sim::Vec3;

const gamemaker::DemoTerrain& T = gamemaker::DEMO_LEVEL_TERRAIN;

// The demo ground's height as its maker computes it, before the heightmap's 1/256 m steps.
float ground(double x, double z) { return static_cast<float>(gamemaker::demo_height_m(T, x, z)); }

// A point of the cottage's own frame in the world (turned by its yaw, standing on its placed height).
Vec3 cottage(Vec3 p) {
  const gamemaker::DemoMeshPlacement& at = gamemaker::DEMO_COTTAGE;
  const sim::Mat3 r = sim::rotation_from_angles(static_cast<float>(at.yaw_deg), 0, 0);
  const float y = static_cast<float>(gamemaker::placed_height_m(T, at));
  return Vec3{static_cast<float>(at.x_m), y, static_cast<float>(at.z_m)} + Vec3{r[0], r[1], r[2]} * p.x +
         Vec3{r[3], r[4], r[5]} * p.y + Vec3{r[6], r[7], r[8]} * p.z;
}

float length(Vec3 v) { return std::sqrt(base::dot(v, v)); }

class Probes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new gamemaker::TempFolder;
    ASSERT_TRUE(gamemaker::make_demo_game(game_->path()));
    level_ = sim::testing::load_demo_level(*game_).release();
  }
  static void TearDownTestSuite() {
    delete level_;
    delete game_;
  }
  static inline gamemaker::TempFolder* game_ = nullptr;
  static inline sim::Level* level_ = nullptr;
};

TEST_F(Probes, FreeDistanceStopsAtTheTerrainSampleBeforeTheFirstUnderground) {
  ASSERT_NE(level_, nullptr);
  const float g1 = ground(1900, 200), g2 = ground(1900, 220);
  struct Case {
    const char* what;
    Vec3 a, b;
    float want;
    float tolerance;
  } cases[] = {
      // 14.87 m, eight samples: the seventh is 0.375 m above the plain, the eighth (the end) 1 m under it.
      {"end under the ground", {1900, g1 + 10, 200}, {1910, g1 - 1, 200}, 7 * std::sqrt(221.0f) / 8, 1e-4f},
      // 9.43 m, five samples 1 m apart in height: the third is the first under the plain.
      {"dips at the third of five", {1900, g2 + 2.5f, 220}, {1908, g2 - 2.5f, 220}, 2 * std::sqrt(89.0f) / 5, 1e-4f},
      {"zero length in free air", {1900, g1 + 5, 200}, {1900, g1 + 5, 200}, 0, 0},
      // The hill at (600, 1440) rises 40 m over the plain with a spread of 180 m: at 50 m the line enters it
      // where 40 exp(-d^2 / (2 * 180^2)) = 30, d = 136.5 m; the samples lie every 2 m from the start.
      {"into the hill", {600, 50, 1000}, {600, 50, 1900}, 302, 0.5f},
      {"into the hill from its far side", {600, 50, 1900}, {600, 50, 1000}, 322, 0.5f},
      {"over the hill", {600, 70, 1000}, {600, 70, 1900}, 900, 1e-3f},
      {"off the map", {-100, 50, 100}, {-50, 50, 100}, 50, 1e-4f},
      {"from off the map into the plain", {-20, g1 + 10, 200}, {30, ground(30, 200) - 10, 200}, -1, 0},
  };
  for (const Case& c : cases) {
    const float d = free_distance(*level_, c.a, c.b);
    if (c.want < 0) {
      // The first samples have no terrain under them: the line runs until it is under the plain, near x = 5.
      EXPECT_NEAR(d, 25.0f * length(c.b - c.a) / 50.0f, 2.5f) << c.what;
      continue;
    }
    EXPECT_NEAR(d, c.want, c.tolerance) << c.what;
  }
}

TEST_F(Probes, FreeDistanceStopsAtTheCottagesFacesFromEitherSide) {
  ASSERT_NE(level_, nullptr);
  struct Case {
    const char* what;
    Vec3 a, b;  // the cottage's frame
    float want;
  } cases[] = {
      {"into the east wall, 3 m off", {8, 2.7f, 0}, {-2, 2.7f, 0}, 3},
      {"onto the window's pane", {0, 2.7f, -20}, {0, 2.7f, 0}, 16.08f},
      {"through the open door", {0, 2.2f, 20}, {0, 2.2f, 0}, 20},
      {"from inside onto the west wall", {0, 2, 0}, {-10, 2, 0}, 4.8f},
      {"down onto the floor", {2, 3, 0}, {2, 0.5f, 0}, 1.8f},
      {"under the floor between the piers", {-10, 0.5f, 0}, {10, 0.5f, 0}, 20},
      {"over the roof", {-10, 5, 0}, {10, 5, 0}, 20},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(free_distance(*level_, cottage(c.a), cottage(c.b)), c.want, 2e-3f) << c.what;
  }
}

TEST_F(Probes, FreeDistanceToAStretchedWallIsMeasuredInTheWorld) {
  ASSERT_NE(level_, nullptr);
  // The second wall of the demo level is stretched twice along its length: 20 m long, its end 10 m from its middle.
  // Along that axis the mesh's own frame halves every length, so the hit must be measured in the world.
  const Vec3 a = sim::testing::demo_point(1, {-20, 1.5f, 0}), b = sim::testing::demo_point(1, {0, 1.5f, 0});
  EXPECT_NEAR(free_distance(*level_, a, b), 10.0f, 2e-3f);
  const Vec3 c = sim::testing::demo_point(1, {8, 1.5f, -10}), d = sim::testing::demo_point(1, {8, 1.5f, 10});
  EXPECT_NEAR(free_distance(*level_, c, d), 9.75f, 2e-3f) << "across the stretch, lengths are the world's";
}

TEST_F(Probes, FloorHeightFindsTheHighestSurfaceUnderTheTop) {
  ASSERT_NE(level_, nullptr);
  const Vec3 base = cottage({2, 0, 0});
  const float g = ground(base.x, base.z);
  const float y0 = cottage({0, 0, 0}).y;
  struct Case {
    const char* what;
    float top;
    float low, high;  // the answer lies within
  } cases[] = {
      {"above the roof", y0 + 10, y0 + 4.4f, y0 + 4.5f},
      {"in the room, over the floor", y0 + 3, y0 + 1.2f, y0 + 1.3f},
      {"under the floor", y0 + 0.8f, g - 0.01f, g + 0.01f},
      {"at the ground", g, g - 0.01f, g + 0.01f},
  };
  for (const Case& c : cases) {
    const std::optional<float> h = floor_height(*level_, base.x, base.z, c.top);
    ASSERT_TRUE(h) << c.what;
    EXPECT_GE(*h, c.low) << c.what;
    EXPECT_LE(*h, c.high) << c.what;
  }
  // The basin's floor lies some 4 m high, under the water at 12 m.
  ASSERT_LT(ground(1280, 560), 5.0f);
  EXPECT_EQ(floor_height(*level_, 1280, 560, 50), 12.0f);
  EXPECT_FALSE(floor_height(*level_, -1, 500, 50)) << "off the map";
  EXPECT_FALSE(floor_height(*level_, 500, 2049, 50)) << "off the map";
}

TEST_F(Probes, GroundHeightIsTheTerrainsWhereTheHeightmapReaches) {
  ASSERT_NE(level_, nullptr);
  struct Case {
    float x, z;
    bool has;
  } cases[] = {{1900, 200, true}, {600, 1440, true}, {0, 0, true}, {2044, 2044, true},
               {2044.5f, 0, false}, {-0.5f, 100, false}, {100, 3000, false}, {NAN, 100, false}};
  for (const Case& c : cases) {
    const std::optional<float> h = ground_height(*level_, c.x, c.z);
    ASSERT_EQ(h.has_value(), c.has) << c.x << ", " << c.z;
    if (h) {
      EXPECT_NEAR(*h, ground(c.x, c.z), 0.01f) << c.x << ", " << c.z;
    }
  }
  EXPECT_NEAR(*ground_height(*level_, 600, 1440), 60.0f, 0.01f) << "the hill's top";
}

TEST_F(Probes, PassageFindsTheFirstPointTheEyeReaches) {
  ASSERT_NE(level_, nullptr);
  struct Case {
    const char* what;
    Vec3 from, to;                  // the cottage's frame
    std::optional<Vec3> want;       // likewise
  } cases[] = {
      {"standing in the open", {20, 1.6f, 0}, {12, 0, 0}, Vec3{12, 0.3f, 0}},
      // The sill hides the point 0.3 m up (the line meets the wall's face 2.0 m up); the one 0.7 m up is seen
      // through the window's pane, which sight passes.
      {"inside, behind the window's sill", {0, 4, -20}, {0, 1.2f, 0}, Vec3{0, 1.9f, 0}},
      // A pier hides both raised points; the side point 0.22 m off the line, towards the middle, is seen.
      {"behind a pier", {4.7f, 0.5f, -30}, {4.7f, 0, 0}, Vec3{4.48f, 0.45f, 0}},
      {"under the floor, looked at from straight above", {2, 10, 0}, {2, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Vec3> p = probe_passage(*level_, cottage(c.from), cottage(c.to));
    ASSERT_EQ(p.has_value(), c.want.has_value()) << c.what;
    if (!p) continue;
    const Vec3 want = cottage(*c.want);
    EXPECT_NEAR(p->x, want.x, 1e-3f) << c.what;
    EXPECT_NEAR(p->y, want.y, 1e-3f) << c.what;
    EXPECT_NEAR(p->z, want.z, 1e-3f) << c.what;
  }
  const std::optional<Vec3> off = probe_passage(*level_, {-50, 30, -50}, {-20, 10, -60});
  ASSERT_TRUE(off) << "off the map nothing hides";
  EXPECT_EQ(*off, (Vec3{-20, 10.3f, -60}));
}

}  // namespace
}  // namespace bot_api

namespace bot_api {
namespace {

// A bot that asks the probes through the view the tick hands it, once, and keeps the answers.
struct ProbingBot : sim::BotController {
  struct Answers {
    sim::Vec3 position{};
    std::optional<float> ground, floor;
    float free = -1;
    std::optional<sim::Vec3> passage;
    int ticks = 0;
  };
  explicit ProbingBot(Answers& answers) : answers(answers) {}
  void tick(sim::BotView& view, std::vector<sim::ControlInput>&) override {
    if (answers.ticks++ == 0) {
      const sim::Vec3 p = view.position;
      answers.position = p;
      answers.ground = ground_height(view, p.x, p.z);
      answers.floor = floor_height(view, p.x, p.z, p.y + 50);
      answers.free = free_distance(*view.sim, p, p + sim::Vec3{0, 0, 40});
      answers.passage = probe_passage(view, p + sim::Vec3{0, 1.6f, 0}, p + sim::Vec3{30, 0, 0});
    }
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput&) override { return {}; }
  Answers& answers;
};

struct ProbingFactory : sim::ControllerFactory {
  explicit ProbingFactory(ProbingBot::Answers& answers) : answers(answers) {}
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow) override {
    return std::make_unique<ProbingBot>(answers);
  }
  ProbingBot::Answers& answers;
};

class ProbesThroughTheView : public sim::testing::DemoGameSuite {};

TEST_F(ProbesThroughTheView, ABotsViewAsksTheLevelItsGameRunsOn) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  sim::start_round(sim);
  ProbingBot::Answers answers;
  sim.factories.emplace(sim::Side::One, std::make_unique<ProbingFactory>(answers));
  players::add_player(sim, sim::Side::One, true);
  for (int i = 0; i < 600 && answers.ticks == 0; ++i) sim::tick(sim);
  ASSERT_GT(answers.ticks, 0) << "the bot never got a soldier";
  const sim::Vec3 p = answers.position;
  EXPECT_EQ(answers.ground, ground_height(*level, p.x, p.z));
  ASSERT_TRUE(answers.ground);
  EXPECT_NEAR(*answers.ground, static_cast<float>(gamemaker::demo_height_m(T, p.x, p.z)), 0.01f);
  EXPECT_EQ(answers.floor, floor_height(*level, p.x, p.z, p.y + 50));
  EXPECT_EQ(answers.free, free_distance(*level, p, p + sim::Vec3{0, 0, 40}));
  EXPECT_EQ(answers.passage, probe_passage(*level, p + sim::Vec3{0, 1.6f, 0}, p + sim::Vec3{30, 0, 0}));
}

}  // namespace
}  // namespace bot_api
