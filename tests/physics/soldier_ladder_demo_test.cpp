// The demo level's ladder climbed through the whole tick by a joined player's soldier, his keys written as the
// server writes a client's: he walks to the ladder's foot, mounts it from below, climbs up and steps off onto the
// cottage's roof at the top, then walks back over the roof edge looking down, mounts it from above, climbs down and
// stops at its foot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamemaker/demo_ladder.h"
#include "physics/anim/soldier_motion.h"
#include "support/soldier_demo.h"

namespace {

using sim::Vec3;

class DemoLadderClimb : public sim::testing::SoldierOnDemoGround {
 protected:
  float above_ground() { return body().position.y - ground_below(); }
  float ground_at(float x, float z) { return ground().height_normal(x, z).height_m; }

  // On the ladder: forward held (and the mouse's y, which sets the way he climbs) until he is off it.
  int climb(float look_y, int ticks, std::vector<float>* heights) {
    int n = 0;
    for (; n < ticks && soldier().on_ladder != 0; ++n) {
      if (heights) heights->push_back(body().position.y);
      EXPECT_EQ(lower_name(), "Lb_ClimbLadder1");
      tick({{anim::INPUT_LOOK_Y, look_y}, {anim::INPUT_THROTTLE, 1}});
      if (soldier().on_ladder != 0) {
        EXPECT_NEAR(body().position.x, LADDER_X - 0.48f, 1e-3f) << "hanging 0.48 m off the ladder's face";
      }
    }
    return n;
  }

  static constexpr float LADDER_X = 834.9f;  // the ladder's face, looking west
  static constexpr float LADDER_Z = 597.5f;
};

TEST_F(DemoLadderClimb, UpFromBelowOffAtTheTopOntoTheRoofThenDownFromAboveToItsFoot) {
  const float stand = above_ground();
  ASSERT_GT(stand, 0.5f);
  ASSERT_LT(stand, 1.5f);
  const auto on_ladder = [&] { return soldier().on_ladder != 0; };

  // To 8 m west of the ladder, then east into it: pushing forward and facing it, he mounts from below.
  ASSERT_TRUE(walk_to({LADDER_X - 8, 0, LADDER_Z}, 0, 6000, [&] {
    const Vec3 d = body().position - Vec3{LADDER_X - 8, body().position.y, LADDER_Z};
    return base::dot(d, d) < 1.0f;
  }));
  ASSERT_TRUE(walk_to({LADDER_X + 10, 0, LADDER_Z}, 0, 200, on_ladder)) << "he walked into the ladder and mounted";
  EXPECT_EQ(lower_name(), "Lb_ClimbLadder1");
  EXPECT_GE(soldier().ladder_material, 192u);
  EXPECT_LE(soldier().ladder_material, 195u);
  EXPECT_NEAR(body().orientation[6], 1, 1e-4f) << "he faces the wall, the ladder's own z axis";

  // Climbing up: gravity off, only up along the ladder, at a fixed place across it.
  for (int i = 0; i < 10; ++i) tick({{anim::INPUT_THROTTLE, 1}});
  EXPECT_GT(above_ground(), stand + 0.3f) << "ten ticks climbed";
  const float across = body().position.z;
  EXPECT_NEAR(across, LADDER_Z, 0.1f + 1e-3f) << "within the ladder's sides less 0.4 m";
  // Letting go of forward, he slows as the key's value falls and then hangs where he is.
  for (int i = 0; i < 15; ++i) tick({});
  const float hanging = body().position.y;
  for (int i = 0; i < 30; ++i) tick({});
  EXPECT_NEAR(body().position.y, hanging, 1e-3f) << "no gravity on the ladder";
  EXPECT_TRUE(on_ladder());
  std::vector<float> up;
  EXPECT_LT(climb(0, 150, &up), 150);
  ASSERT_FALSE(up.empty());
  for (size_t i = 1; i < up.size(); ++i) EXPECT_GT(up[i], up[i - 1]) << "tick " << i;
  EXPECT_NEAR(body().position.z, across, 1e-3f) << "the place across the ladder stays";
  // The top: he was put on the roof, past the wall, and stands there.
  EXPECT_EQ(soldier().on_ladder, 0);
  EXPECT_GT(body().position.x, 835.0f);
  for (int i = 0; i < 30; ++i) tick({});
  const float roof = body().position.y - ground_at(LADDER_X, LADDER_Z);
  EXPECT_GT(roof, 4.0f + stand - 0.1f) << "on the cottage's roof";
  EXPECT_LT(roof, gamemaker::DEMO_LADDER_TOP_M + stand);
  EXPECT_NE(lower_name().find("Stand"), std::string::npos) << lower_name();

  // Over the roof and back west over its edge, looking down: he mounts from above, 2 m lower, turned to the wall.
  ASSERT_TRUE(walk_to({840, 0, LADDER_Z}, 1, 200, [&] { return body().position.x > 839.5f; }));
  float before = body().position.y;
  ASSERT_TRUE(walk_to({LADDER_X - 10, 0, LADDER_Z}, 1, 200, [&] {
    if (soldier().on_ladder == 0) before = body().position.y;
    return soldier().on_ladder != 0;
  }, true));
  EXPECT_LT(soldier().look_pitch, 0) << "looking down";
  EXPECT_EQ(lower_name(), "Lb_ClimbLadder1");
  EXPECT_NEAR(body().orientation[6], 1, 1e-4f);
  EXPECT_LT(body().position.y, before - 1.5f) << "put 2 m lower";

  // Down to the foot: forward while looking down climbs down, and the climb stops 1.6 m over the ladder's foot.
  std::vector<float> down;
  EXPECT_LT(climb(1, 150, &down), 150);
  ASSERT_GT(down.size(), 10u);
  for (size_t i = 2; i < down.size(); ++i) EXPECT_LT(down[i], down[i - 1]) << "tick " << i;
  const float foot = ground_at(LADDER_X - 0.48f, LADDER_Z);
  EXPECT_LT(down.back() - foot, 1.6f + 0.1f) << "the bottom stop";
  EXPECT_GT(down.back() - foot, 1.6f - 0.1f);
  EXPECT_EQ(soldier().on_ladder, 0);
  for (int i = 0; i < 30; ++i) tick({});
  EXPECT_NEAR(above_ground(), stand, 0.05f) << "he stands on the ground at the ladder's foot";
  EXPECT_LT(body().position.x, LADDER_X);
  EXPECT_NE(lower_name().find("Stand"), std::string::npos) << lower_name();
}

}  // namespace
