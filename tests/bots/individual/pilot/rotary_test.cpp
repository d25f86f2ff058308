// The helicopter and airship bodies on the demo's Sikorsky: arriving at a landing point, climbing first when low,
// the gunship's nose on its target, the unarmed transport flying on past an enemy, the airship's way ahead blocked, the override goal, and a flight of the game
// itself: from the ground the helicopter lifts and holds 40 m over the ground toward its goal.
#include <gtest/gtest.h>

#include <cmath>

#include "bots/api/probes.h"
#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"
#include "sim/segment_queries.h"

namespace pilot_test {
namespace {

using pilot::IN_PITCH;
using pilot::IN_ROLL;
using pilot::IN_THROTTLE;
using pilot::IN_YAW;

const std::string_view HELI = gamemaker::DEMO_TRANSPORT_HELICOPTER;
constexpr float X = 600;
constexpr float Z = 600;

TEST(PilotHelicopter, ALandingPoint24mAwayCountsAsArrived) {
  struct Case {
    float away;
    float pitch;  // the pitch stick
  };
  // Level and at rest in rates, 5 m/s: arrived, the pitch target is 0.8 × 5 = 4 (braking); 26 m away it is near
  // and brakes only to the closing speed that stops it 15 m short of the point at 1 m/s², √22 m/s: by
  // 1.5 × (5 - √22).
  const float closing = std::sqrt(2.0f * 1.0f * (26 - 15));
  for (const Case c : {Case{24, -4 * 0.04f}, Case{26, -1.5f * (5 - closing) * 0.04f}}) {
    PilotSim ps;
    ps.flown.body = Body::Helicopter;
    ASSERT_TRUE(ps.board(HELI, {X, 300, Z}));
    const float g = ps.ground(X, Z);
    ps.flown.before = [&](Flown& f, const sim::BotView&) {
      f.state.order = pilot::FlightOrder{.plan = pilot::PlanLand{}, .goal = {X, g, Z + c.away}};
    };
    ps.place({X, g + 30, Z}, {0, 0, 5}, attitude(0));
    ps.tick();
    ASSERT_TRUE(ps.input(IN_PITCH));
    EXPECT_NEAR(*ps.input(IN_PITCH), c.pitch, 1e-5f) << c.away;
    if (c.away < 25) {
      EXPECT_NEAR(*ps.input(IN_THROTTLE), std::clamp(-5.0f * 0.25f, -1.0f, 1.0f), 1e-5f) << "settling to the floor";
      EXPECT_EQ(*ps.input(IN_YAW), 0.0f);
    }
  }
}

// The braking pitch works on the speed along the nose with its sign, and starts where the helicopter still stops
// short of its goal. Level, 60 m over the ground, the goal straight ahead.
TEST(PilotHelicopter, ItBrakesOnItsSpeedAlongTheNoseWithinItsStoppingDistance) {
  struct Case {
    bool fixed;          // a landing point, else a patrol goal
    float away;          // [m] to the goal, straight ahead
    float ahead;         // [m/s] along the nose, negative when it drifts backwards
    float pitch_target;  // [deg]
  };
  const Case cases[] = {
      {true, 20, 5, 0.8f * 5},     // arrived: braking
      {true, 20, -5, -4},          // arrived, drifting backwards: the nose goes down, not up
      {false, 100, -5, 0},         // near a patrol goal, drifting backwards: level, not nose up
      {false, 100, 5, 0.5f * 5},   // near a patrol goal: braking
      {false, 400, 36, 12},        // 400 m short, but 648 m to stop from 36 m/s at 1 m/s²: braking
      {false, 400, 20, -12},       // 200 m to stop: it flies on
      {true, 400, 36, 12},         // a landing point, the same
      {true, 400, 25, -12},        // 15 + 312 m to stop: it flies on
  };
  for (const Case& c : cases) {
    PilotSim ps;
    ps.flown.body = Body::Helicopter;
    ASSERT_TRUE(ps.board(HELI, {X, 300, Z}));
    const float g = ps.ground(X, Z);
    ps.flown.before = [&](Flown& f, const sim::BotView&) {
      if (c.fixed) {
        f.state.order = pilot::FlightOrder{.plan = pilot::PlanLand{}, .goal = {X, g, Z + c.away}};
      } else {
        f.state.override_goal = std::array<float, 2>{X, Z + c.away};
      }
    };
    ps.place({X, g + 60, Z}, {0, 0, c.ahead}, attitude(0));
    ps.tick();
    ASSERT_TRUE(ps.input(IN_PITCH));
    EXPECT_NEAR(*ps.input(IN_PITCH), -std::clamp(c.pitch_target * 0.04f, -1.0f, 1.0f), 1e-5f)
        << c.fixed << " " << c.away << " m at " << c.ahead << " m/s";
  }
}

TEST(PilotHelicopter, LowAndNotArrivedItClimbsLevelFirst) {
  PilotSim ps;
  ps.flown.body = Body::Helicopter;
  ASSERT_TRUE(ps.board(HELI, {X, 300, Z}));
  const float g = ps.ground(X, Z);
  ps.flown.before = [](Flown& f, const sim::BotView&) { f.state.override_goal = std::array<float, 2>{X + 800, Z}; };
  ps.place({X, g + 8, Z}, {0, 0, 0}, attitude(0, 3, -4));
  ps.tick();
  const float pitch = 3.0f;
  const float roll = -4.0f;
  EXPECT_NEAR(*ps.input(IN_PITCH), -((0 - pitch) * 0.04f), 1e-4f) << "pitch target 0";
  EXPECT_NEAR(*ps.input(IN_ROLL), (roll - 0) * 0.03f, 1e-4f) << "roll target 0";
  EXPECT_EQ(*ps.input(IN_THROTTLE), 1.0f);
  EXPECT_EQ(*ps.input(IN_YAW), 1.0f) << "the goal lies 90 degrees to the right";
}

TEST(PilotHelicopter, ASlowGunshipPointsItsNoseAtItsTarget) {
  struct Case {
    bool gunship;
    float pitch_target;  // with the target 40 m below and 100 m ahead
  };
  const float slope = std::atan2(-40.0f, 100.0f) * 180.0f / 3.14159265f;
  for (const Case c : {Case{true, slope}, Case{false, 0.5f * 3}}) {
    PilotSim ps;
    ps.flown.body = Body::Helicopter;
    ASSERT_TRUE(ps.board(gamemaker::DEMO_GUNSHIP_HELICOPTER, {X, 300, Z}));
    ASSERT_TRUE(ps.board(HELI, {X, 300, Z + 50}, 0, sim::Side::Two));  // an enemy in a vehicle
    const float g = ps.ground(X, Z);
    ps.place(ps.enemy_vehicle, {X, g + 1, Z + 100}, {}, attitude(0));
    ps.flown.before = [&](Flown& f, const sim::BotView&) { f.state.order_given = c.gunship; };
    ps.place({X, g + 41, Z}, {0, 0, 3}, attitude(0));
    ps.tick();
    ASSERT_TRUE(ps.flown.combat.has_target);
    ASSERT_TRUE(ps.input(IN_PITCH));
    EXPECT_NEAR(*ps.input(IN_PITCH), -std::clamp(c.pitch_target * 0.04f, -1.0f, 1.0f), 2e-3f) << c.gunship;
  }
}

// A helicopter patrolling toward a goal 800 m ahead meets an enemy in a vehicle 150 m off to its right. The
// gunship turns to it (its yaw to the right, at full, level while the enemy lies more than 40 degrees off); the
// unarmed transport has nothing to fire and flies on to its goal, nose down, with no yaw: turned to the enemy and
// braking over him, it hung there for minutes.
TEST(PilotHelicopter, AnUnarmedHelicopterFliesOnToItsGoalPastAnEnemy) {
  struct Case {
    std::string_view helicopter;
    bool attacks;
  };
  for (const Case c : {Case{gamemaker::DEMO_GUNSHIP_HELICOPTER, true}, Case{HELI, false}}) {
    SCOPED_TRACE(std::string(c.helicopter));
    PilotSim ps;
    ps.flown.body = Body::Helicopter;
    ASSERT_TRUE(ps.board(c.helicopter, {X, 300, Z}));
    ASSERT_TRUE(ps.board(HELI, {X + 150, 300, Z}, 0, sim::Side::Two));
    const float g = ps.ground(X, Z);
    ps.flown.before = [](Flown& f, const sim::BotView&) {
      f.state.order_given = true;
      f.state.override_goal = std::array<float, 2>{X, Z + 800};
    };
    bool seen = false;
    for (int i = 0; i < 10; ++i) {
      ps.place(ps.enemy_vehicle, {X + 150, ps.ground(X + 150, Z) + 1, Z}, {}, attitude(0));
      ps.place({X, g + 70, Z}, {0, 0, 20}, attitude(0));
      ps.tick();
      seen |= ps.flown.combat.has_target;
    }
    ASSERT_TRUE(seen) << "the enemy is in sight";
    ASSERT_TRUE(ps.input(IN_YAW) && ps.input(IN_PITCH));
    if (c.attacks) {
      EXPECT_EQ(*ps.input(IN_YAW), 1.0f) << "toward the enemy";
      EXPECT_NEAR(*ps.input(IN_PITCH), 0.0f, 1e-3f) << "level while it turns";
    } else {
      EXPECT_NEAR(*ps.input(IN_YAW), 0.0f, 1e-3f) << "on to its goal";
      EXPECT_GT(*ps.input(IN_PITCH), 0.0f) << "nose down to fly";
    }
  }
}

TEST(PilotAirship, TheDemosZeppelinIsAnAirship) {
  PilotSim ps;
  ps.flown.body = Body::Airship;
  ASSERT_TRUE(ps.board(gamemaker::DEMO_AIRSHIP, {X, ps.ground(X, Z) + 100, Z}));
  ps.tick();
  ASSERT_TRUE(ps.flown.seat);
  EXPECT_EQ(ps.flown.seat->kind, craft::VehicleKind::Airship);
  EXPECT_EQ(ps.flown.seat->drive_sign, 0.0f) << "no lift sign for an airship";
  EXPECT_EQ(ps.count(IN_THROTTLE), 1u);
  EXPECT_EQ(ps.count(IN_PITCH), 1u);
  EXPECT_EQ(ps.count(IN_YAW), 1u);
}

// fly_airship facing a hillside that rises across its way (on the demo's helicopter, for its body's size).
TEST(PilotAirship, ABlockedWayAheadSlowsTo2msAndClimbs) {
  PilotSim probe;
  const sim::Level& level = bot_demo::level();
  std::optional<std::pair<Vec3, float>> spot;
  for (float up : {11.0f, 8.0f, 6.0f, 4.0f})
  for (float x = 20; x < 2040 && !spot; x += 20) {
    for (float z = 20; z < 2040 && !spot; z += 20) {
      const float g = probe.ground(x, z);
      if (!(g > static_cast<float>(level.world.water_level) + 1)) continue;
      for (float yaw = 0; yaw < 360 && !spot; yaw += 22.5f) {
        const float k = 3.14159265f / 180.0f;
        const Vec3 n{std::sin(yaw * k), 0, std::cos(yaw * k)};
        const Vec3 at{x, g + up, z};
        if (sim::sight_blocked(level, at + n * 14.0f, at + n * 44.0f) && !sim::sight_blocked(level, at, at + n * 13.0f)) {
          spot = std::pair<Vec3, float>{at, yaw};
        }
      }
    }
  }
  ASSERT_TRUE(spot) << "a hillside on the demo level";
  const auto [at, yaw] = *spot;
  PilotSim ps;
  ps.flown.body = Body::Airship;
  ASSERT_TRUE(ps.board(HELI, {at.x, at.y + 200, at.z}));
  ps.flown.before = [](Flown& f, const sim::BotView&) { f.state.order.reset(); };
  ps.place(at, {0, 3.5f, 0}, attitude(yaw));
  ps.tick();
  ASSERT_TRUE(ps.input(IN_THROTTLE));
  EXPECT_NEAR(*ps.input(IN_THROTTLE), 2 * 0.2f, 1e-5f) << "at most 2 m/s, from rest";
  // The highest ground here and ahead (the velocity is vertical) is the ground here, raised to y - 25.
  const float top = std::max(ps.ground(at.x, at.z), at.y - 25);
  const float wanted = std::max(top + 25, at.y + 15);
  EXPECT_NEAR(*ps.input(IN_PITCH), std::clamp(-0.3f * (std::clamp(0.3f * (wanted - at.y), -6.0f, 10.0f) - 3.5f), -1.0f, 1.0f),
              1e-4f)
      << "the height target is 15 m up where that is above the ground's 25 m";
}

TEST(PilotAirship, ThePatrolIgnoresTheOverrideGoalTheHelicopterObeysIt) {
  struct Case {
    Body body;
    bool obeys;
  };
  for (const Case c : {Case{Body::Airship, false}, Case{Body::Helicopter, true}}) {
    std::vector<float> yaws;
    for (bool set : {false, true}) {
      PilotSim ps;
      ps.flown.body = c.body;
      ASSERT_TRUE(ps.board(HELI, {X, 300, Z}));
      ps.flown.before = [set](Flown& f, const sim::BotView& v) {
        // Straight ahead along the nose.
        if (set) f.state.override_goal = std::array<float, 2>{v.seat->position.x + 150, v.seat->position.z + 259.8f};
      };
      ps.place({X, ps.ground(X, Z) + 100, Z}, {}, attitude(30));
      ps.tick();
      yaws.push_back(*ps.input(IN_YAW));
      EXPECT_EQ(ps.flown.state.override_goal.has_value(), set) << "kept for the next call";
    }
    EXPECT_EQ(yaws[0] != yaws[1], c.obeys);
  }
}

// The game flies the helicopter: from the ground at its spawner, with its goal 600 m ahead, the collective lifts it
// past 30 m within 10 s, toward 40 m over the ground (that it then holds: controls_test.cpp).
TEST(PilotHelicopter, TheGameLiftsItFromTheGround) {
  PilotSim ps;
  ps.flown.body = Body::Helicopter;
  const float x = static_cast<float>(gamemaker::DEMO_HELICOPTER_X_M);
  const float z = static_cast<float>(gamemaker::DEMO_HELICOPTER_Z_M);
  const float g = ps.ground(x, z);
  ASSERT_TRUE(ps.board(HELI, {x, g + 2, z}));
  const std::array<float, 2> goal{x, z + 600};
  ps.flown.before = [goal](Flown& f, const sim::BotView&) { f.state.override_goal = goal; };
  float highest = 0;
  for (int i = 0; i < 30 * 10; ++i) {
    ps.tick();
    const Vec3 p = ps.mover(ps.vehicle).body.position;
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    highest = std::max(highest, p.y - ps.ground(p.x, p.z));
    for (const sim::ControlInput& in : ps.flown.inputs) ASSERT_TRUE(std::isfinite(in.value));
  }
  EXPECT_GT(highest, 30.0f) << "it lifted";
  EXPECT_GT(ps.mover(ps.vehicle).body.position.z, z + 10) << "and went toward its goal";
}

}  // namespace
}  // namespace pilot_test
