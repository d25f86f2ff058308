// The demo's vertical take-off jet and airship, first under a pilot who holds the controls: both rest on the ground
// with the controls let go (the airship's gasbag carries only part of its weight, the jet's lift idles), the jet
// rises on the throttle and the airship on a pulled-back stick, and each settles back when the control is let go.
// Then flown by their bodies: the jet's vertical take-off into the hover, the airship's flight to a landing point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"

namespace pilot_test {
namespace {

struct Case {
  std::string_view craft;
  std::vector<sim::ControlInput> held;  // for the first 2 s, then nothing
  float rise_m;                         // at least this far up after those 2 s; 0: stays down
};

TEST(DemoAircraft, TheJetAndTheAirshipRiseOnTheirLiftControlAndRestOnTheGroundWithoutIt) {
  const std::vector<Case> cases{
      {gamemaker::DEMO_VTOL_PLANE, {}, 0},
      {gamemaker::DEMO_AIRSHIP, {}, 0},
      {gamemaker::DEMO_VTOL_PLANE, {{.input = pilot::IN_THROTTLE, .value = 1}}, 3},
      {gamemaker::DEMO_AIRSHIP, {{.input = pilot::IN_PITCH, .value = -1}}, 3},
      {gamemaker::DEMO_AIRSHIP, {{.input = pilot::IN_THROTTLE, .value = 1}}, 0},  // the propeller only pushes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.craft) + (c.held.empty() ? " let go" : " held " + std::to_string(c.held[0].input)));
    PilotSim ps;
    const float x = static_cast<float>(gamemaker::DEMO_HARRIER_X_M);
    const float z = static_cast<float>(gamemaker::DEMO_HARRIER_Z_M);
    const float g = ps.ground(x, z);
    ASSERT_TRUE(ps.board(c.craft, {x, g, z}));
    ps.flown.body = Body::Held;
    ps.flown.held = c.held;
    ps.run(2 * 30);
    const float up = ps.mover(ps.vehicle).body.position.y - g;
    if (c.rise_m > 0) {
      EXPECT_GT(up, c.rise_m) << "it rises";
    } else {
      EXPECT_LT(up, 1.5f) << "it stays down";
    }
    ps.flown.held.clear();
    ps.run(28 * 30);
    const Vec3 settled = ps.mover(ps.vehicle).body.position;
    ps.run(2 * 30);
    const Vec3 at = ps.mover(ps.vehicle).body.position;
    EXPECT_LT(at.y - ps.ground(at.x, at.z), 1.5f) << "back on the ground";
    const Vec3 moved = at - settled;
    EXPECT_LT(std::sqrt(base::dot(moved, moved)), 0.1f) << "and at rest";
  }
}

}  // namespace
}  // namespace pilot_test

namespace pilot_test {
namespace {

float pitch_deg(const sim::Mat3& m) { return std::asin(std::clamp(m[7], -1.0f, 1.0f)) * 57.29578f; }

// A member's jet by base 2 takes off vertically: it rises with its nose within 25 degrees of level and less than
// 30 m from its stand, hangs within 15 s, and then holds its hover over the ground instead of climbing on.
TEST(DemoAircraft, TheJetClimbsStraightUpNoseNearLevelAndHangsOverTheGround) {
  PilotSim ps;
  const float x = static_cast<float>(gamemaker::DEMO_HARRIER_X_M);
  const float z = static_cast<float>(gamemaker::DEMO_HARRIER_Z_M);
  const float g = ps.ground(x, z);
  ASSERT_TRUE(ps.board(gamemaker::DEMO_VTOL_PLANE, {x, g, z}, -90));
  ps.flown.before = [](Flown& f, const sim::BotView&) { f.state.vtol_allowed = true; };
  float steepest = 0;
  float drift = 0;
  int ticks = 0;
  for (; ticks < 15 * 30 && !ps.flown.state.hover.hanging; ++ticks) {
    ps.tick();
    const sim::BodyState& b = ps.mover(ps.vehicle).body;
    steepest = std::max(steepest, std::fabs(pitch_deg(b.orientation)));
    drift = std::max(drift, std::hypot(b.position.x - x, b.position.z - z));
  }
  ASSERT_TRUE(ps.flown.state.hover.hanging) << "it hangs within 15 s";
  EXPECT_LT(steepest, 25.0f);
  EXPECT_LT(drift, 30.0f);
  float low = 1e9f, high = 0;
  for (int i = 0; i < 40 * 30; ++i) {
    ps.tick();
    const Vec3 at = ps.mover(ps.vehicle).body.position;
    if (i > 10 * 30) {
      low = std::min(low, at.y - ps.ground(at.x, at.z));
      high = std::max(high, at.y - ps.ground(at.x, at.z));
    }
  }
  EXPECT_TRUE(ps.flown.state.hover.hanging);
  EXPECT_GT(low, 10.0f) << "over the ground";
  EXPECT_LT(high, 60.0f) << "near its 25 m over the floor";
}

// The airship flies to a landing point 400 m away, brakes, turns and settles on the ground within 8 m of it.
TEST(DemoAircraft, TheAirshipFliesToALandingPointAndSettlesOnIt) {
  PilotSim ps;
  const float x = static_cast<float>(gamemaker::DEMO_AIRSHIP_X_M);
  const float z = static_cast<float>(gamemaker::DEMO_AIRSHIP_Z_M);
  ASSERT_TRUE(ps.board(gamemaker::DEMO_AIRSHIP, {x, ps.ground(x, z), z}, 90));
  ps.flown.body = Body::Airship;
  const Vec3 land{x + 300, ps.ground(x + 300, z + 260), z + 260};
  ps.flown.before = [land](Flown& f, const sim::BotView&) {
    f.state.airship_mode = true;
    f.state.order = pilot::FlightOrder{.plan = pilot::PlanLand{}, .goal = land};
  };
  float highest = 0;
  for (int i = 0; i < 180 * 30; ++i) {
    ps.tick();
    const Vec3 at = ps.mover(ps.vehicle).body.position;
    highest = std::max(highest, at.y - ps.ground(at.x, at.z));
  }
  const Vec3 at = ps.mover(ps.vehicle).body.position;
  EXPECT_GT(highest, 20.0f) << "it flew over the ground";
  EXPECT_LT(std::hypot(at.x - land.x, at.z - land.z), 8.0f) << "it came to the point";
  EXPECT_LT(at.y - ps.ground(at.x, at.z), 1.5f) << "and set down";
}

}  // namespace
}  // namespace pilot_test
