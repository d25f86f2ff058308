// A soldier's footing on the demo level through the whole tick: starting to run on the sandy shore, his feet keep
// their hold through every step of his speed that static friction allows; running through the barbed wire, an
// obstacle of kind "Obstacle", his legs carry him at 0.4 of their speed while he touches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gamemaker/demo_contacts.h"
#include "gamemaker/level_ground.h"
#include "physics/anim/soldier_motion.h"
#include "support/soldier_demo.h"

namespace sim {
namespace {

constexpr uint8_t STICKING = 0x80;  // the grip state's bit: static friction holds

class SoldierFooting : public testing::SoldierOnDemoGround {
 protected:
  float ground_speed() { return std::hypot(body().velocity.x, body().velocity.z); }
  float walking_speed() { return std::sqrt(base::dot(walked(), walked())); }
  uint8_t grip_state() {
    for (const MoverPart& p : object().mover.parts) {
      if (p.soldier_body) return p.grip_state;
    }
    return 0;
  }
};

// Sand and the soldier's feet mix to a friction of 0.8: his feet may change speed by up to 1.89 m/s a tick while
// they hold, by 1.26 m/s once they slide. Starting to run, his legs once ask for a step of about 1.6 m/s, more
// than sliding feet could follow: held by static friction, his feet keep pace all the same.
TEST_F(SoldierFooting, StartingToRunOnSandHisFeetHoldThroughEveryStep) {
  // The middle of the shore north of the basin, above the water.
  const float x = 1280;
  std::vector<float> sand;
  for (float z = 560; z < 1000; z += 1) {
    if (ground().material_at(x, z) == gamemaker::MATERIAL_SAND &&
        ground().height_normal(x, z).height_m > ground().water_level_m() + 0.3f) {
      sand.push_back(z);
    }
  }
  ASSERT_GT(sand.size(), 10u);
  place_at(x, (sand.front() + sand.back()) / 2);
  for (int t = 0; t < 30; ++t) tick({});
  float asked = 0;  // the walking speed his legs asked for on the tick before
  float largest_step = 0;
  for (int t = 0; t < 12; ++t) {
    tick({{anim::INPUT_THROTTLE, 1}});
    ASSERT_EQ(ground().material_at(body().position.x, body().position.z), gamemaker::MATERIAL_SAND) << "tick " << t;
    EXPECT_TRUE(grip_state() & STICKING) << "tick " << t << ": his feet hold";
    EXPECT_GE(ground_speed(), asked) << "tick " << t << ": he keeps pace";
    largest_step = std::max(largest_step, walking_speed() - asked);
    asked = walking_speed();
  }
  EXPECT_GT(asked, 5.0f) << "running";
  EXPECT_GT(largest_step, 1.26f) << "more than the sliding limit lets through";
}

// The wire stops nothing; while he touches it, what his legs carry him at is 0.4 of what they did before it.
TEST_F(SoldierFooting, RunningThroughTheWireHisLegsCarryHimAtFourTenthsOfTheirSpeed) {
  const gamemaker::DemoMeshPlacement& wire = gamemaker::DEMO_FENCE_AT;
  const auto x = static_cast<float>(wire.x_m), z = static_cast<float>(wire.z_m);
  place_at(x, z + 8);
  float running = 0, in_wire = 0, slowest = 1e9f;
  const bool through = walk_to({x, 0, z - 10}, 0, 150, [&] {
    const float w = walking_speed();
    if (std::fabs(body().position.z - z) > 3) running = std::max(running, w);
    if (w > 0 && w < running) in_wire = w;
    if (std::fabs(body().position.z - z) < 1) slowest = std::min(slowest, ground_speed());
    return body().position.z < z - 4;
  });
  ASSERT_TRUE(through) << "the wire holds nobody back";
  EXPECT_GT(running, 5.0f);
  EXPECT_NEAR(in_wire / running, 0.4f, 1e-5f);
  EXPECT_LT(slowest, 0.5f * running) << "he was slowed";
}

}  // namespace
}  // namespace sim
