// The demo's vertical take-off jet and airship under a pilot who holds the controls: both rest on the ground with
// the controls let go (the airship's gasbag carries only part of its weight, the jet's lift idles), the jet rises
// on the throttle and the airship on a pulled-back stick, and each settles back when the control is let go.
#include <gtest/gtest.h>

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
