// The demo's aircraft answer their controls the way the pilot bodies fly them, measured through the game's ticks on
// aircraft made from their templates: a positive c_PIRoll banks right (the right wing goes down), a positive
// c_PIYaw swings the nose right, a positive c_PIPitch puts the nose down; and the helicopter, flown by its body
// from the ground, holds its height over the ground. The Spitfire, the Stuka and the dive bomber stand on their
// wheels, and the body takes them off. The helicopter's pedals swing it without banking it, so it holds a heading.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"

namespace pilot_test {
namespace {

using pilot::IN_PITCH;
using pilot::IN_ROLL;
using pilot::IN_THROTTLE;
using pilot::IN_YAW;

constexpr float X = 600;
constexpr float Z = 600;
constexpr float DEG = 180.0f / 3.14159265f;

struct Attitude {
  float roll;     // degrees, positive with the right wing up (as the pilots read it)
  float pitch;    // degrees, positive nose up
  float heading;  // degrees from +z toward +x
};

Attitude attitude_of(const sim::Mat3& m) {
  const Vec3 right{m[0], m[1], m[2]};
  const Vec3 up{m[3], m[4], m[5]};
  const Vec3 fwd{m[6], m[7], m[8]};
  return {std::atan2(right.y, up.y) * DEG, std::asin(std::clamp(fwd.y, -1.0f, 1.0f)) * DEG,
          std::atan2(fwd.x, fwd.z) * DEG};
}

// The aircraft `name` level at `speed` m/s 300 m over the open ground, one control held at `value` (with the
// throttle or collective at `throttle`) for `ticks`; the attitude it ends in.
Attitude answer(std::string_view name, float speed, uint64_t input, float value, float throttle, int ticks) {
  PilotSim ps;
  ps.flown.body = Body::Held;
  EXPECT_TRUE(ps.board(name, {X, 400, Z}));
  ps.flown.held = {{IN_THROTTLE, throttle}, {input, value}};
  ps.place({X, ps.ground(X, Z) + 300, Z}, {0, 0, speed}, attitude(0));
  ps.run(ticks);
  return attitude_of(ps.mover(ps.vehicle).body.orientation);
}

// Each plane level at 60 m/s, a third of a second of one control against the same third with none.
TEST(AircraftControls, EachPlanesSurfacesAnswerRollPitchAndYaw) {
  struct Case {
    uint64_t input;
    float value;
    float roll, pitch, heading;  // the sign each must move by, against the free flight (0: not asked)
  };
  const Case cases[] = {
      {IN_ROLL, 1, -1, 0, 0},  {IN_ROLL, -1, 1, 0, 0},  // the right wing goes down on a right roll
      {IN_YAW, 1, 0, 0, 1},    {IN_YAW, -1, 0, 0, -1},  // the nose swings right on a right pedal
      {IN_PITCH, 1, 0, -1, 0}, {IN_PITCH, -1, 0, 1, 0}, // a push puts the nose down
  };
  for (std::string_view name : {std::string_view{"Spitfire"}, gamemaker::DEMO_TRANSPORT_PLANE,
                                gamemaker::DEMO_VTOL_PLANE, gamemaker::DEMO_BOMBER}) {
    const Attitude free = answer(name, 60, IN_ROLL, 0, 1, 10);
    for (const Case& c : cases) {
      const Attitude a = answer(name, 60, c.input, c.value, 1, 10);
      const std::string what = fmt::format("{} input {} at {}", name, c.input, c.value);
      if (c.roll != 0) {
        EXPECT_GT((a.roll - free.roll) * c.roll, 1.0f) << what;
      }
      if (c.pitch != 0) {
        EXPECT_GT((a.pitch - free.pitch) * c.pitch, 1.0f) << what;
      }
      if (c.heading != 0) {
        EXPECT_GT((a.heading - free.heading) * c.heading, 1.0f) << what;
      }
    }
  }
}

// Each plane level at 60 m/s, 300 m over the open ground, flown by its body toward a goal a quarter turn to one side:
// it banks into the turn (the wing on the goal's side goes down) to near the body's 50 degrees, never the other way,
// and within 15 s its nose comes round to the goal. Wings that droop would let the rudder, held into the turn, roll the plane
// back out of its bank: then it stays near 30 degrees and turns slowly.
TEST(AircraftControls, EachPlaneBanksIntoATurnTowardItsGoal) {
  for (std::string_view name : {std::string_view{"Spitfire"}, gamemaker::DEMO_TRANSPORT_PLANE,
                                gamemaker::DEMO_VTOL_PLANE, gamemaker::DEMO_BOMBER}) {
    for (const float side : {1.0f, -1.0f}) {  // +1: the goal lies to the right
      PilotSim ps;
      ASSERT_TRUE(ps.board(name, {X, 400, Z}));
      const std::array<float, 2> goal{X + side * 3000, Z};
      ps.flown.before = [goal](Flown& f, const sim::BotView&) {
        f.state.flying = true;
        f.state.override_goal = goal;
      };
      ps.place({X, ps.ground(X, Z) + 300, Z}, {0, 0, 60}, attitude(0));
      const std::string what = fmt::format("{} turning {}", name, side > 0 ? "right" : "left");
      float deepest = 0;     // [deg] the bank into the turn
      float wrong_way = 0;   // [deg] the bank away from it, while the goal lies more than 30 degrees off
      float off_goal = 180;  // [deg] between the nose and the goal's bearing, at the end
      for (int i = 0; i < 30 * 15; ++i) {
        ps.tick();
        const sim::BodyState& b = ps.mover(ps.vehicle).body;
        const Attitude a = attitude_of(b.orientation);
        const float bearing = std::atan2(goal[0] - b.position.x, goal[1] - b.position.z) * DEG;
        const float off = std::remainder(bearing - a.heading, 360.0f) * side;  // > 0 while the goal is still ahead
        deepest = std::max(deepest, -a.roll * side);
        if (i > 15 && off > 30) wrong_way = std::max(wrong_way, a.roll * side);
        off_goal = std::abs(off);
      }
      EXPECT_GT(deepest, 40.0f) << what;
      EXPECT_LT(wrong_way, 2.0f) << what;
      EXPECT_LT(off_goal, 20.0f) << what << ": the nose comes round to the goal";
    }
  }
}

// The helicopter hovering on its collective: the cyclic banks it the way the bodies fly it, the pedals swing it.
TEST(AircraftControls, TheHelicoptersCyclicBanksRightOnARightRoll) {
  const std::string_view heli = gamemaker::DEMO_TRANSPORT_HELICOPTER;
  const Attitude free = answer(heli, 0, IN_ROLL, 0, 0.75f, 30);
  for (const float v : {1.0f, -1.0f}) {
    const Attitude rolled = answer(heli, 0, IN_ROLL, v, 0.75f, 30);
    EXPECT_GT((free.roll - rolled.roll) * v, 0.3f) << v;
    const Attitude turned = answer(heli, 0, IN_YAW, v, 0.75f, 30);
    EXPECT_GT((turned.heading - free.heading) * v, 0.3f) << v;
  }
}

// The game flies the helicopter with its body from the ground at its spawner toward a goal 600 m ahead: once it has
// climbed it keeps near its 40 m over the ground, neither falling back nor swinging up and down.
TEST(AircraftControls, TheHelicopterHoldsItsHeightOverTheGround) {
  PilotSim ps;
  ps.flown.body = Body::Helicopter;
  const float x = static_cast<float>(gamemaker::DEMO_HELICOPTER_X_M);
  const float z = static_cast<float>(gamemaker::DEMO_HELICOPTER_Z_M);
  const float g = ps.ground(x, z);
  ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_HELICOPTER, {x, g + 2, z}));
  const std::array<float, 2> goal{x, z + 600};
  ps.flown.before = [goal](Flown& f, const sim::BotView&) { f.state.override_goal = goal; };
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 30 * 30; ++i) {
    ps.tick();
    const Vec3 p = ps.mover(ps.vehicle).body.position;
    ASSERT_TRUE(std::isfinite(p.y));
    if (i < 30 * 12) continue;
    low = std::min(low, p.y - ps.ground(p.x, p.z));
    high = std::max(high, p.y - ps.ground(p.x, p.z));
  }
  EXPECT_GT(low, 25.0f) << "it does not fall back";
  EXPECT_LT(high, 50.0f) << "nor swing up";
  EXPECT_GT(ps.mover(ps.vehicle).body.position.z, z + 400) << "on its way to the goal";
}

// Set on the open plain, the Spitfire stands on its collision body instead of falling through the ground, and on
// full throttle it rolls along it.
TEST(AircraftControls, TheSpitfireStandsOnTheGround) {
  PilotSim ps;
  ps.flown.body = Body::Held;
  const float x = 200, z = 1000;  // the plain
  const float g = ps.ground(x, z);
  ASSERT_TRUE(ps.board(gamemaker::DEMO_PLANE, {x, g + 0.5f, z}));
  ps.flown.held = {{IN_THROTTLE, 1}};
  float lowest = 1e9f;
  for (int i = 0; i < 30 * 10; ++i) {
    ps.tick();
    const Vec3 p = ps.mover(ps.vehicle).body.position;
    lowest = std::min(lowest, p.y - ps.ground(p.x, p.z));
  }
  EXPECT_GT(lowest, -0.5f);
  const Vec3 p = ps.mover(ps.vehicle).body.position;
  EXPECT_GT(std::hypot(p.x - x, p.z - z), 100.0f) << "it rolled";
}

// The game flies the Spitfire with its body from the open plain: it rolls on its sprung wheels, rotates, sets its
// flying flag within 10 s and climbs to its cruise of 120 m over the ground, and holds it.
TEST(AircraftControls, TheSpitfireTakesOffFromThePlainAndClimbsToItsCruise) {
  PilotSim ps;
  const float x = 200, z = 1000;  // the plain
  const float g = ps.ground(x, z);
  ASSERT_TRUE(ps.board(gamemaker::DEMO_PLANE, {x, g + 1.0f, z}));
  ps.run(30 * 10);
  EXPECT_TRUE(ps.flown.state.flying) << "in the air within 10 s";
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 30 * 15; ++i) {
    ps.tick();
    const Vec3 p = ps.mover(ps.vehicle).body.position;
    ASSERT_TRUE(std::isfinite(p.y));
    if (i < 30 * 5) continue;
    low = std::min(low, p.y - ps.ground(p.x, p.z));
    high = std::max(high, p.y - ps.ground(p.x, p.z));
  }
  EXPECT_GT(low, 90.0f);
  EXPECT_LT(high, 200.0f);
}

// The Stuka and the dive bomber roll on the Spitfire's wheels: set on the plain, they stand off the ground on them,
// and their body takes them off within 10 s and up to the cruise of 120 m over the ground.
TEST(AircraftControls, TheStukasStandOnTheirWheelsAndTakeOff) {
  for (std::string_view name : {gamemaker::DEMO_TRANSPORT_PLANE, gamemaker::DEMO_BOMBER}) {
    PilotSim ps;
    const float x = 200, z = 1000;  // the plain
    const float g = ps.ground(x, z);
    ASSERT_TRUE(ps.board(name, {x, g + 1.0f, z})) << name;
    ps.run(30);
    const Vec3 standing = ps.mover(ps.vehicle).body.position;
    EXPECT_GT(standing.y - ps.ground(standing.x, standing.z), 0.3f) << name << " stands on its wheels";
    ps.run(30 * 9);
    EXPECT_TRUE(ps.flown.state.flying) << name << " in the air within 10 s";
    ps.run(30 * 15);
    const Vec3 p = ps.mover(ps.vehicle).body.position;
    EXPECT_GT(p.y - ps.ground(p.x, p.z), 90.0f) << name;
  }
}

// Full pedal on the hovering helicopter swings its nose round the way the pedal asks, and only that: the tail
// rotor pushes in line with the body's pivot, so it neither banks nor pitches the helicopter.
TEST(AircraftControls, TheHelicoptersPedalsTurnItWithoutBankingIt) {
  const std::string_view heli = gamemaker::DEMO_TRANSPORT_HELICOPTER;
  for (const float v : {1.0f, -1.0f}) {
    PilotSim ps;
    ps.flown.body = Body::Held;
    ASSERT_TRUE(ps.board(heli, {X, 400, Z}));
    ps.flown.held = {{IN_THROTTLE, 0.75f}, {IN_YAW, v}};
    ps.place({X, ps.ground(X, Z) + 300, Z}, {0, 0, 0}, attitude(0));
    float worst_tilt = 0;
    for (int i = 0; i < 45; ++i) {
      ps.tick();
      const Attitude a = attitude_of(ps.mover(ps.vehicle).body.orientation);
      worst_tilt = std::max({worst_tilt, std::abs(a.roll), std::abs(a.pitch)});
    }
    const Attitude a = attitude_of(ps.mover(ps.vehicle).body.orientation);
    EXPECT_GT(a.heading * v, 30.0f) << v;
    EXPECT_LT(worst_tilt, 3.0f) << v;
  }
}

// Flown by its body from the ground toward a goal a quarter turn off its nose, the helicopter turns to it and then
// holds its nose within 10 degrees of the goal's bearing all the way.
TEST(AircraftControls, TheHelicopterTurnsToItsGoalAndHoldsTheHeading) {
  PilotSim ps;
  ps.flown.body = Body::Helicopter;
  const float g = ps.ground(X, Z);
  ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_HELICOPTER, {X, g + 2, Z}));
  const std::array<float, 2> goal{X + 800, Z};
  ps.flown.before = [goal](Flown& f, const sim::BotView&) { f.state.override_goal = goal; };
  float worst = 0;
  for (int i = 0; i < 30 * 25; ++i) {
    ps.tick();
    if (i < 30 * 8) continue;
    const sim::BodyState& b = ps.mover(ps.vehicle).body;
    const float bearing = std::atan2(goal[0] - b.position.x, goal[1] - b.position.z) * DEG;
    float off = attitude_of(b.orientation).heading - bearing;
    off = std::remainder(off, 360.0f);
    worst = std::max(worst, std::abs(off));
  }
  EXPECT_LT(worst, 10.0f);
  EXPECT_GT(ps.mover(ps.vehicle).body.position.x, X + 400) << "on its way";
}

}  // namespace
}  // namespace pilot_test
