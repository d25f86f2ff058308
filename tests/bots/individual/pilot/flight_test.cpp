// Fixed-wing flight and the take-off run on the demo level: the airborne thresholds, the slow-flight limits, the
// take-off heading from a deck against one near the water, and the give-up rule of a plane that cannot move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bots/api/probes.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"
#include "sim/segment_queries.h"

namespace pilot_test {
namespace {

using pilot::IN_PITCH;
using pilot::IN_ROLL;
using pilot::IN_THROTTLE;
using pilot::IN_YAW;

constexpr float OPEN_X = 600;  // over the demo's open middle ground
constexpr float OPEN_Z = 600;

// The z speed that makes |(0, vy, vz)| exactly `speed` in 32-bit floats.
float z_for(float speed, float vy) {
  float vz = std::sqrt(speed * speed - vy * vy);
  for (int i = 0; i < 8 && std::sqrt(vz * vz + vy * vy) > speed; ++i) vz = std::nextafter(vz, 0.0f);
  for (int i = 0; i < 8 && std::sqrt(vz * vz + vy * vy) < speed; ++i) vz = std::nextafter(vz, 100.0f);
  return vz;
}

TEST(PilotAirborne, TheThresholdsAreStrict) {
  struct Case {
    float speed;
    float vy;
    float height;
    bool flying;
  };
  const std::vector<Case> cases{
      {26.0f, 3.0f, 9.0f, false},   // at 26 m/s exactly: not yet
      {26.1f, 3.0f, 9.0f, true},
      {26.1f, 2.0f, 9.0f, false},   // not climbing fast enough
      {26.1f, 3.0f, 8.0f, false},   // not high enough
      {16.0f, -3.0f, 10.0f, true},  // sinking: flies though it never climbed
      {15.0f, -3.0f, 10.0f, false},
  };
  for (const Case& c : cases) {
    PilotSim ps;
    ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_PLANE, {OPEN_X, 300, OPEN_Z}));
    const float vz = z_for(c.speed, c.vy);
    if (c.speed == 26.0f) {
      ASSERT_EQ(std::sqrt(vz * vz + c.vy * c.vy), 26.0f);
    }
    ps.place({OPEN_X, ps.ground(OPEN_X, OPEN_Z) + c.height, OPEN_Z}, {0, c.vy, vz}, attitude(0));
    ps.tick();
    ASSERT_EQ(ps.flown.ticks, 1);
    EXPECT_EQ(ps.flown.state.flying, c.flying) << c.speed << " " << c.vy << " " << c.height;
    EXPECT_EQ(ps.input(IN_THROTTLE), 1.0f);
  }
}

TEST(PilotAirborne, ALandedPlaneClearsItsTakeOffHeading) {
  PilotSim ps;
  ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_PLANE, {OPEN_X, 300, OPEN_Z}));
  ps.place({OPEN_X, ps.ground(OPEN_X, OPEN_Z) + 20, OPEN_Z}, {0, 3, 40}, attitude(0));
  ps.tick();
  ASSERT_TRUE(ps.flown.state.flying);
  ps.flown.state.takeoff = std::array<float, 2>{0, 1};  // as a ground run stored it before the climb
  ps.place({OPEN_X, ps.ground(OPEN_X, OPEN_Z) + 3, OPEN_Z}, {0, 0, 5}, attitude(0));
  ps.tick();
  EXPECT_FALSE(ps.flown.state.flying);
  EXPECT_TRUE(ps.flown.state.takeoff) << "the ground run of the same tick searched a new one";
}

// In level flight high above the ground, with the goal straight behind: a hard turn and a climb are wanted.
struct Slow {
  float speed;
  bool nose_down;  // the pitch stick pushes
  float roll;      // the roll stick
};

TEST(PilotFlight, BelowTwentySixTheNoseGoesDownAndTheBankStaysShallow) {
  const std::vector<Slow> cases{
      {25.0f, true, 0.9f},    // k = 3, bank limited to 15: 3 × 15 × 0.02
      {30.0f, false, 1.0f},   // bank 50: the stick is full
  };
  for (const Slow& c : cases) {
    PilotSim ps;
    ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_PLANE, {OPEN_X, 300, OPEN_Z}));
    const float y = ps.ground(OPEN_X, OPEN_Z) + 60;  // the wanted height 120 m up is above
    ps.flown.before = [](Flown& f, const sim::BotView& v) {
      f.state.flying = true;
      f.state.override_goal = std::array<float, 2>{v.seat->position.x - 2000, v.seat->position.z - 1};
    };
    ps.place({OPEN_X, y, OPEN_Z}, {c.speed, 0, 0}, attitude(90));
    ps.tick();
    ASSERT_TRUE(ps.flown.state.flying);
    ASSERT_TRUE(ps.input(IN_PITCH));
    EXPECT_EQ(*ps.input(IN_PITCH) > 0, c.nose_down) << c.speed;
    EXPECT_NEAR(std::fabs(*ps.input(IN_ROLL)), c.roll, 1e-4f) << c.speed;
    EXPECT_NEAR(std::fabs(*ps.input(IN_YAW)), 0.4f, 1e-6f) << "the turn command is far beyond 13 degrees";
  }
}

// The Stuka at rest over the basin's water 8 m off its west shore, nose to the east, 4.5 m and 5.5 m up: under 5 m
// the ground run walks the path graph, where the water is no ground and does not lie 6 m below, so the run over
// the water is short and a heading over the shore wins; above 5 m the nose's free run of 250 m is taken at once.
TEST(PilotGroundRun, AnAircraftOnADeckUsesNoPathGraph) {
  PilotSim probe;
  const float z = static_cast<float>(gamemaker::DEMO_SHORE_BOAT_Z_M) + 120;  // clear of the boats and the carrier
  float x = static_cast<float>(gamemaker::DEMO_SHORE_BOAT_X_M);
  const float water = probe.ground(x, z);
  ASSERT_FALSE(bot_api::ground_height(bot_demo::level(), x, z) > water) << "water beside the boats";
  while (x > 0 && !(*bot_api::ground_height(bot_demo::level(), x, z) > water + 0.5f)) x -= 1;
  x += 8;
  const Vec3 from{x, water + 4.5f + 2, z};
  ASSERT_FALSE(sim::sight_blocked(bot_demo::level(), from, from + Vec3{250, 0, 0})) << "open water to the east";
  struct Case {
    float height;
    bool straight;  // the stored heading is the nose
  };
  for (const Case c : {Case{5.5f, true}, Case{4.5f, false}}) {
    PilotSim ps;
    ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_PLANE, {x, water + 30, z}, 90));
    ps.place({x, water + c.height, z}, {0, 0, 0}, attitude(90));
    ps.tick();
    ASSERT_TRUE(ps.flown.state.takeoff);
    const auto h = *ps.flown.state.takeoff;
    EXPECT_EQ(std::fabs(h[0] - 1.0f) < 1e-4f && std::fabs(h[1]) < 1e-4f, c.straight)
        << c.height << ": " << h[0] << "," << h[1];
  }
}

TEST(PilotGroundRun, APlaneThatCannotMoveIsLeftAfter25sBelow2ms) {
  PilotSim ps;
  ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_PLANE, {OPEN_X, 300, OPEN_Z}));
  const float y = ps.ground(OPEN_X, OPEN_Z) + 1;
  std::vector<double> times;
  for (int i = 0; i < 30 * 27 && !ps.flown.leave; ++i) {
    ps.place({OPEN_X, y, OPEN_Z}, {0, 0, 1.5f}, attitude(0));
    ps.tick();
    times.push_back(ps.flown.time);
  }
  ASSERT_TRUE(ps.flown.leave);
  ASSERT_GE(times.size(), 3u);
  EXPECT_GT(times.back() - times.front(), 25.0) << "more than 25 s after the timer started";
  EXPECT_LE(times[times.size() - 2] - times.front(), 25.0) << "the first such tick";
  EXPECT_FALSE(ps.input(IN_PITCH)) << "the give-up tick holds no pitch or roll";
  EXPECT_FALSE(ps.input(IN_ROLL));
  EXPECT_TRUE(ps.input(IN_YAW));
}

}  // namespace
}  // namespace pilot_test

namespace pilot_test {
namespace {

// How far a point lies outside the demo's combat area, the square 0 to 2048; 0 inside.
float outside_m(Vec3 p) {
  const float dx = std::max({0.0f, -p.x, p.x - 2048.0f});
  const float dz = std::max({0.0f, -p.z, p.z - 2048.0f});
  return std::hypot(dx, dz);
}

// A side-1 plane flies to its goal, the enemy's base flag 250 m from two edges of the combat area, and circles it:
// the circle is drawn inside the area, so that the plane keeps inside it for the half minute its goal holds. One
// started 700 m from that corner flying straight at it turns back before the edge. Circled where the flag stands,
// the plane's turn, wider than the circle, took it 200 m and more out, where the game wears its pilot down.
TEST(PilotFlight, APlaneCirclingAFlagByTheEdgeKeepsInsideTheCombatArea) {
  struct Case {
    Vec3 at;  // on the ground plane
    Vec3 velocity;
  };
  const Case cases[] = {{{1300, 0, 1300}, {53, 0, 53}}, {{1550, 0, 1950}, {75, 0, 0}}, {{1800, 0, 1300}, {0, 0, 75}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
    PilotSim ps;
    const Vec3 start{c.at.x, ps.ground(c.at.x, c.at.z) + 150, c.at.z};
    ASSERT_TRUE(ps.board(gamemaker::DEMO_PLANE, start));
    ps.flown.before = [](Flown& f, const sim::BotView&) { f.state.flying = true; };
    const float yaw = std::atan2(c.velocity.x, c.velocity.z) * 180.0f / 3.14159265f;
    ps.place(start, c.velocity, attitude(yaw));
    float farthest = 0;
    for (int i = 0; i < 30 * 30; ++i) {
      ps.tick();
      farthest = std::max(farthest, outside_m(ps.mover(ps.vehicle).body.position));
    }
    EXPECT_EQ(farthest, 0.0f) << "it kept inside";
    EXPECT_GT(ps.mover(ps.vehicle).body.position.y - ps.ground(ps.mover(ps.vehicle).body.position.x,
                                                                 ps.mover(ps.vehicle).body.position.z),
              30.0f)
        << "and flew on";
  }
}

}  // namespace
}  // namespace pilot_test
