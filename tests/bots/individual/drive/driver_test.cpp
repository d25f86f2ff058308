// The ground-vehicle driver on the demo level: a bot seated in a jeep made by the object factory on open ground,
// its objective at measured distances, a team-mate placed in front, a stall of nine seconds of game ticks, a goal
// off the graph, and the fight pause's draws counted against the published generator.
#include "bots/individual/driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bots/individual/fire_state.h"
#include "drive_game.h"

namespace {

using drive_test::Game;
using drive_test::Side;
using drive_test::Vec3;
using life::VehicleTuning;

constexpr VehicleTuning KEEP{};
const VehicleTuning BERLIN = life::vehicle_tuning("berlin");

// Player 0 drives a jeep at the open spot facing +z; player 1 is a team-mate, player 2 an enemy.
struct Driver : ::testing::Test {
  Game g{{{Side::One, 0}, {Side::One, 0}, {Side::Two, 0}}};
  life::VehicleState state;
  life::WalkRecord walk;
  std::vector<body::WorldPoint> way;
  life::RandomStream random{.state = 7};
  std::vector<sim::ControlInput> out;
  sim::BotView view;

  void SetUp() override {
    g.park_others();
    const sim::ObjectRow jeep = g.vehicle("Willys", drive_test::OPEN_X, drive_test::OPEN_Z);
    g.seat(0, jeep);
    for (int i = 0; i < 30; ++i) view = g.view(0);
    ASSERT_TRUE(view.seat) << "the bot sits in the jeep";
  }
  void next() { view = g.view(0); }
  void drive(const driver::Objective& objective, const VehicleTuning& tuning = KEEP, bool engaged = false) {
    out.clear();
    const driver::DriveParts parts{random, tuning, drive_test::world(), way, walk};
    driver::drive(state, view, *view.seat, out, parts, engaged, objective);
  }
  // A point at exactly `distance` (as the driver measures it) from the vehicle.
  body::GroundPoint at_distance(float distance) const {
    const Vec3 p = view.seat->position;
    for (int k = 0; k < 20000; ++k) {
      const double a = 0.001 * k;
      const body::GroundPoint g{p.x + distance * static_cast<float>(std::sin(a)),
                                p.z + distance * static_cast<float>(std::cos(a))};
      if (std::hypot(p.x - g[0], p.z - g[1]) == distance) return g;
    }
    ADD_FAILURE() << "no point at exactly " << distance;
    return {};
  }
  body::GroundPoint ahead(float metres) const {
    return {view.seat->position.x + metres * view.seat->rotation[6],
            view.seat->position.z + metres * view.seat->rotation[8]};
  }
  // Drives toward the point until the way has points (a queued search asks again in the next tick).
  void until_way(const driver::Objective& objective) {
    for (int i = 0; i < 10 && way.empty(); ++i) {
      drive(objective);
      if (way.empty()) next();
    }
    ASSERT_FALSE(way.empty()) << "a way over open ground";
  }
  bool drives() const { return !out.empty() && out[0].input == life::INPUT_YAW; }
};

TEST_F(Driver, ArrivesBelowItsRadiusAndDrivesAtIt) {
  struct Case {
    uint8_t kind;
    float radius;
    bool berlin;
    float arrive;
  } cases[] = {{0, 0, false, 25}, {1, 20, false, 12}, {1, 50, false, 25}, {1, 20, true, 25}, {3, 20, false, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " radius " + std::to_string(c.radius));
    const float arrive = c.kind == 1 && !c.berlin ? std::min(0.6f * c.radius, 25.0f) : 25.0f;
    EXPECT_EQ(arrive, c.arrive);
    const body::GroundPoint at = at_distance(arrive);
    state = {};
    walk = {};
    way.clear();
    drive({c.kind, at, c.radius}, c.berlin ? BERLIN : KEEP);
    EXPECT_TRUE(walk.valid || walk.goal == at) << "o equal to the radius drives";
    EXPECT_EQ(walk.goal, at);
    const body::GroundPoint inside = at_distance(std::nextafter(arrive, 0.0f));
    state = {};
    walk = {};
    drive({c.kind, inside, c.radius}, c.berlin ? BERLIN : KEEP);
    EXPECT_FALSE(walk.valid) << "o below the radius arrives";
    EXPECT_EQ(walk.mark_at, view.time);
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(Driver, AMateAheadStopsTheDriveAndOneAsideOnlyWithoutBold) {
  const driver::Objective objective{0, ahead(90), 0};
  until_way(objective);
  struct Case {
    float ahead, aside;
    uint8_t bold;
    bool drives;
  } cases[] = {{5, 0, 0, false}, {5, 0, 1, false}, {5, 3, 0, false}, {5, 3, 1, true}, {20, 0, 0, true},
               {-5, 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ahead) + " ahead, " + std::to_string(c.aside) + " aside, bold " +
                 std::to_string(c.bold));
    const Vec3 p = view.seat->position;
    g.place(1, p.x + c.aside, p.z + c.ahead);
    next();
    state.bold = c.bold;
    drive(objective);
    EXPECT_EQ(drives(), c.drives);
  }
}

TEST_F(Driver, AStalledVehicleBacksOutFromTheFifthToTheSeventhSecond) {
  const driver::Objective objective{0, ahead(90), 0};
  until_way(objective);
  const double mark = walk.mark_at;
  double first_back = -1, last_back = -1, forward_after = -1;
  for (int i = 0; i < 9 * 30; ++i) {
    next();
    drive(objective);
    ASSERT_EQ(out.size(), 2u);
    const bool back = out[0].input == life::INPUT_THROTTLE && out[0].value == -1.0f;
    if (back) {
      if (first_back < 0) first_back = view.time;
      last_back = view.time;
      EXPECT_EQ(std::fabs(out[1].value), 1.0f) << "full yaw while backing";
    } else if (last_back > 0 && forward_after < 0) {
      forward_after = view.time;
    }
  }
  EXPECT_GT(first_back - mark, 5.0);
  EXPECT_LE(first_back - mark, 5.0 + 1.5 / 30);
  EXPECT_GT(last_back - mark, 7.0 - 1.5 / 30);
  EXPECT_LE(last_back - mark, 7.0 + 1.5 / 30);
  EXPECT_GT(forward_after, last_back) << "forward again once the stall clock restarts";
}

TEST_F(Driver, WithoutAWayOrWaterNothingIsAppendedAndTheFirstStuckTimeKept) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const body::GroundPoint goal : {body::GroundPoint{-5000, -5000}, body::GroundPoint{nan, nan}}) {
    SCOPED_TRACE(goal[0]);
    state = {};
    walk = {};
    way.clear();
    drive({0, goal, 0});
    ASSERT_TRUE(state.stuck_since);
    const double first = *state.stuck_since;
    for (int i = 0; i < 12 * 30; ++i) {
      next();
      drive({0, goal, 0});
      EXPECT_TRUE(out.empty());
    }
    ASSERT_TRUE(state.stuck_since);
    EXPECT_EQ(*state.stuck_since, first);
  }
}

TEST_F(Driver, TheFightPauseDrawsOnceAndASecondTimeOnlyOnAHit) {
  struct Case {
    bool berlin;
    float distance;
    float lo, hi;  // the first draw's range
    bool engaged, hit;
  } cases[] = {{false, 100, 0.002f, 0.006f, true, true},  {false, 200, 0.002f, 0.006f, true, false},
               {false, 200, 0.0f, 0.002f, true, true},    {false, 100, 0.006f, 0.02f, true, false},
               {true, 200, 0.006f, 0.02f, true, true},    {true, 100, 0.02f, 0.03f, true, false},
               {false, 100, 0.0f, 0.002f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " m, u in [" + std::to_string(c.lo) + ", " + std::to_string(c.hi) + ")");
    state = {};
    walk = {};
    way.clear();
    const uint64_t seed = drive_test::state_drawing(c.lo, c.hi);
    random.state = seed;
    drive({0, at_distance(c.distance), 0}, c.berlin ? BERLIN : KEEP, c.engaged);
    EXPECT_EQ(drive_test::draws_between(seed, random.state), !c.engaged ? 0 : c.hit ? 2 : 1);
    if (c.hit) {
      EXPECT_GE(walk.hold_until, view.time + 2.0);
      EXPECT_LT(walk.hold_until, view.time + 8.0);
      EXPECT_TRUE(out.empty());
      EXPECT_FALSE(state.stuck_since);
      EXPECT_EQ(walk.mark_at, view.time);
    } else {
      EXPECT_EQ(walk.hold_until, 0.0);
    }
  }
}

}  // namespace

namespace {

// The shore search samples every 10 m, at most 4096 times: a huge finite line does not overflow the count, a line
// that is not a number has no samples, and a line from the land into the basin finds its last dry sample.
TEST(DriverShore, TheShoreSamplesAreBoundedAndFindTheLastLandBeforeWater) {
  const sim::Level& level = bot_demo::level();
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (const body::GroundPoint to : {body::GroundPoint{3e38f, 0}, body::GroundPoint{inf, 0},
                                     body::GroundPoint{nan, nan}}) {
    EXPECT_FALSE(driver::shore_sample(level, {drive_test::OPEN_X, drive_test::OPEN_Z}, to).water);
  }
  const float water = static_cast<float>(level.world.water_level);
  std::optional<body::GroundPoint> deep;
  for (float x = 0; x < 2048 && !deep; x += 8) {
    for (float z = 0; z < 2048 && !deep; z += 8) {
      const std::optional<float> h = body::terrain_height(level, x, z);
      if (h && *h < water - 5) deep = body::GroundPoint{x, z};
    }
  }
  ASSERT_TRUE(deep);
  const driver::ShoreSample s = driver::shore_sample(level, {drive_test::OPEN_X, drive_test::OPEN_Z}, *deep);
  ASSERT_TRUE(s.water);
  const std::optional<float> h = body::terrain_height(level, s.shore[0], s.shore[1]);
  ASSERT_TRUE(h);
  EXPECT_GE(*h, water - 1.5f) << "the sample before the water";
}

}  // namespace

namespace {

// A mine its side laid on the straight line to the objective: the driver's way keeps 10 m off it, and a new mine
// makes it search again.
TEST_F(Driver, TheWayKeepsTenMetresOffTheSidesMines) {
  std::shared_ptr<body::BodyWorld> own = body::new_world(bot_demo::level());  // its mines are this test's alone
  const driver::Objective objective{0, ahead(120), 0};
  const auto drive_own = [&] {
    out.clear();
    driver::drive(state, view, *view.seat, out, driver::DriveParts{random, KEEP, *own, way, walk}, false, objective);
  };
  for (int i = 0; i < 10 && way.empty(); ++i) {
    drive_own();
    if (way.empty()) next();
  }
  ASSERT_FALSE(way.empty());
  EXPECT_EQ(state.mines_seen, 0u);
  const auto nearest = [&](body::GroundPoint m) {
    float best = 1e9f;
    body::GroundPoint from{view.seat->position.x, view.seat->position.z};
    for (const body::WorldPoint& p : way) {
      for (int k = 0; k <= 20; ++k) {
        const float f = k / 20.0f;
        best = std::min(best, std::hypot(from[0] + (p[0] - from[0]) * f - m[0], from[1] + (p[2] - from[1]) * f - m[1]));
      }
      from = {p[0], p[2]};
    }
    return best;
  };
  EXPECT_LT(nearest(ahead(60)), 5.0f) << "without the mine the way runs over its place";
  const body::GroundPoint mine = ahead(60);
  body::add_side_mine(*own, view, static_cast<uint32_t>(view.team), mine);
  next();
  drive_own();
  EXPECT_EQ(state.mines_seen, 1u);
  for (int i = 0; i < 10 && (way.empty() || !walk.valid); ++i) {
    next();
    drive_own();
  }
  ASSERT_FALSE(way.empty());
  std::fprintf(stderr, "nearest way point to the mine %.2f m\n", nearest(mine));
  EXPECT_GE(nearest(mine), 8.0f) << "10 m, less the grid's cells";

  // A second mine 4.6 m beyond the objective, as a sapper leaves one by a flag: the search, asked for the goal
  // stepped out of its disc, still keeps the way off both.
  const driver::Objective mined{0, ahead(100), 0};
  const body::GroundPoint by_goal = ahead(104.6f);
  body::add_side_mine(*own, view, static_cast<uint32_t>(view.team), by_goal);
  const auto drive_mined = [&] {
    out.clear();
    driver::drive(state, view, *view.seat, out, driver::DriveParts{random, KEEP, *own, way, walk}, false, mined);
  };
  next();
  drive_mined();
  for (int i = 0; i < 10 && (way.empty() || !walk.valid); ++i) {
    next();
    drive_mined();
  }
  ASSERT_FALSE(way.empty());
  EXPECT_EQ(state.mines_seen, 2u);
  std::fprintf(stderr, "nearest way point to the mine by the goal %.2f m\n", nearest(by_goal));
  EXPECT_GE(nearest(by_goal), 8.0f) << "10 m, less the grid's cells";
  EXPECT_GE(nearest(mine), 8.0f);
}

// The goal a search is asked for, with the driver at the origin and the objective 100 m along x: a goal inside a
// mine's 10 m disc steps back toward the driver to 13 m from every mine whose disc held it, never past the driver.
TEST(DriverMines, AGoalInsideAMinesDiscStepsBackTowardTheDriverTo13Metres) {
  using body::GroundPoint;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    GroundPoint driver, goal;
    std::vector<GroundPoint> mines;
    GroundPoint expected;
  };
  const Case cases[] = {
      {"no mines", {0, 0}, {100, 0}, {}, {100, 0}},
      {"a mine 4.6 m beyond the goal", {0, 0}, {100, 0}, {{104.6f, 0}}, {91.6f, 0}},
      {"a mine 4.6 m beside the goal", {0, 0}, {100, 0}, {{100, 4.6f}}, {100 - std::sqrt(169 - 4.6f * 4.6f), 0}},
      {"a mine 10 m off: outside its disc", {0, 0}, {100, 0}, {{110, 0}}, {100, 0}},
      {"a mine outside its disc beside one inside", {0, 0}, {100, 0}, {{100, 11}, {104.6f, 0}}, {91.6f, 0}},
      {"two mines: 13 m from the nearer to the driver", {0, 0}, {100, 0}, {{104.6f, 0}, {95, 0}}, {82, 0}},
      {"never past the driver", {0, 0}, {5, 0}, {{8, 0}}, {0, 0}},
      {"the driver on the goal", {100, 0}, {100, 0}, {{104.6f, 0}}, {100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GroundPoint got = driver::mine_clear_goal(c.driver, c.goal, c.mines);
    EXPECT_NEAR(got[0], c.expected[0], 1e-3f);
    EXPECT_NEAR(got[1], c.expected[1], 1e-3f);
  }
  const GroundPoint lost = driver::mine_clear_goal({0, 0}, {nan, nan}, std::vector<GroundPoint>{{1, 1}});
  EXPECT_TRUE(std::isnan(lost[0]) && std::isnan(lost[1])) << "a goal that is not a number is handed on unchanged";
}

}  // namespace
