// Soldiers walking on the demo level through the whole tick: the contact pass lands them on the ground, the grip
// holds them there against the walking velocity their step hands it, and they walk, turn, crouch and jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gamemaker/level_course.h"
#include "physics/anim/soldier_motion.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"
#include "support/soldier_demo.h"

namespace sim {
namespace {

class SoldierWalk : public testing::SoldierOnDemoGround {};

TEST_F(SoldierWalk, StandsOnTheGroundAndWalksForward) {
  for (int t = 0; t < 30; ++t) tick({});
  // Taken after 30 idle ticks, so the drop from the spawn is over. It is the baseline for the
  // later height checks, which compare heights above the ground and so still hold where the ground
  // rises or falls.
  const float stand = body().position.y - ground_below();  // his body's position stands this high over his feet
  EXPECT_GT(stand, 0.5f);
  EXPECT_LT(stand, 1.5f);
  for (int t = 0; t < 30; ++t) tick({});
  EXPECT_NEAR(body().position.y - ground_below(), stand, 0.01f) << "he stays on the ground";
  EXPECT_LT(std::fabs(body().velocity.x) + std::fabs(body().velocity.z), 0.1f) << "standing still";

  const Vec3 start = body().position;
  for (int t = 0; t < 120; ++t) tick({{anim::INPUT_THROTTLE, 1}});
  const Vec3 d = body().position - start;
  const float moved = std::sqrt(d.x * d.x + d.z * d.z);
  EXPECT_GT(moved, 5.0f) << "4 s of walking";
  // The bound is 4 s times 6 m/s plus 0.5 m of slack, so 24.5 m over the 120 ticks.
  EXPECT_LT(moved, 4.0f * 6.0f + 0.5f) << "never faster than 6 m/s";
  EXPECT_NEAR(body().position.y - ground_below(), stand, 0.3f) << "on the ground while walking";
  for (const MoverPart& p : object().mover.parts) {
    if (p.soldier_body) {
      EXPECT_GT(std::sqrt(base::dot(p.contact.walk_velocity, p.contact.walk_velocity)), 1.0f);
    }
  }
}

TEST_F(SoldierWalk, TurnsCrouchesAndJumps) {
  for (int t = 0; t < 60; ++t) tick({});
  const float stand = body().position.y - ground_below();
  // Elements 6 to 8 of the orientation are the body's forward axis. Leaving out its height
  // compares headings only.
  const Vec3 facing{body().orientation[6], 0, body().orientation[8]};
  for (int t = 0; t < 30; ++t) tick({{anim::INPUT_LOOK_X, 1}, {anim::INPUT_THROTTLE, 1}});
  const Vec3 turned{body().orientation[6], 0, body().orientation[8]};
  // For level unit vectors 0.99 is the cosine of about 8 degrees, so he must have turned further
  // than that.
  EXPECT_LT(base::dot(facing, turned), 0.99f) << "the body turned";

  float top = body().position.y;
  const float ground = ground_below();
  // The key is down for one tick only and he is standing, which makes it a jump; the kit test
  // below presses the same key while crouching to switch his pack on.
  tick({{anim::INPUT_ACTION, 1}});
  for (int t = 0; t < 20; ++t) {
    tick({});
    top = std::max(top, body().position.y);
  }
  // With the ground at 40 and a stand of 0.9, for example, his body has to pass 41.2.
  EXPECT_GT(top - ground - stand, 0.3f) << "the jump lifts him";
  for (int t = 0; t < 60; ++t) tick({});
  EXPECT_NEAR(body().position.y - ground_below(), stand, 0.3f) << "and he comes down again";

  for (int t = 0; t < 20; ++t) tick({{anim::INPUT_CROUCH, 1}});
  EXPECT_EQ(anim::stance(anim::lower_flags(soldier())), anim::Stance::Crouching);
}

TEST_F(SoldierWalk, TheKitPackThrowsACrouchingSoldierUpOnlyUnderOpenSky) {
  // An assertion, because the checks below index the first item.
  ASSERT_EQ(soldier().kit_items.size(), 1u) << "his spawn gave him the demo kit's pack";
  for (int t = 0; t < 30; ++t) tick({});
  for (int t = 0; t < 20; ++t) tick({{anim::INPUT_CROUCH, 1}});
  ASSERT_EQ(anim::stance(anim::lower_flags(soldier())), anim::Stance::Crouching);
  EXPECT_EQ(soldier().kit_items[0].state, KitPartMode::SwitchedOff) << "a part with an activater starts off";
  tick({{anim::INPUT_CROUCH, 1}, {anim::INPUT_ACTION, 1}});
  EXPECT_EQ(soldier().kit_items[0].state, KitPartMode::Off) << "its activater switched it on";
  // Measured while he crouches, so the rise does not include standing up.
  const float rest = body().position.y;
  float top = rest;
  for (int t = 0; t < 10; ++t) {
    tick({{anim::INPUT_CROUCH, 1}, {anim::INPUT_ALT_FIRE, 1}});
    top = std::max(top, body().position.y);
  }
  EXPECT_TRUE(soldier().kit_parts_enabled);
  EXPECT_GT(top - rest, 0.2f) << "the pack's bursts lift him";

  // Right under the course's tower (its floor 1 m over his body) the 5 m above him are not clear: the parts are
  // not enabled.
  const Level& level = sim_->level;
  const float x = static_cast<float>(gamemaker::DEMO_COURSE.x_m) + 2;
  const float z = static_cast<float>(gamemaker::DEMO_COURSE.z_m) + 2;
  const Vec3 under{x, level.world.height_normal(x, z).height_m - 1, z};
  // Checks the setup on its own: if nothing blocked this segment, the last expectation would say
  // nothing about the sky.
  ASSERT_TRUE(segment_blocked(level, under, under + Vec3{0, 5, 0}));
  // The height argument is relative to the ground and works out to -1: with the ground at 40,
  // under.y is 39.
  place_at(under.x, under.z, under.y - level.world.height_normal(under.x, under.z).height_m, false);
  tick({});
  EXPECT_FALSE(soldier().kit_parts_enabled);
}

}  // namespace
}  // namespace sim
