// The aim step, the team-mate tests and the line-of-fire check: look inputs and the aimed answer by where the
// target lies, a team-mate beside the line, and the wall tests at the demo level's walls.
#include "bots/individual/aim.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bots/api/views.h"
#include "fire_game.h"

namespace {

using fire_test::Vec3;
using life::FireState;

// A frame facing +z, level.
constexpr sim::Mat3 FACING_Z{1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(AimAt, LookInputsAndTheAimedAnswer) {
  struct Case {
    const char* name;
    Vec3 to;
    float max_turn, tolerance;
    float look_x, look_y;
    bool aimed;
  } cases[] = {
      {"straight ahead at eye height", {0, 0, 10}, 8, 4, 0, 0, true},
      {"90 degrees to the side: clamped", {10, 0, 0}, 8, 4, 8, 0, false},
      {"90 degrees the other side", {-10, 0, 0}, 8, 4, -8, 0, false},
      {"90 degrees, the vehicle's turn", {10, 0, 0}, 6, 10, 6, 0, false},
      {"just under 3 degrees", {10 * std::tan(2.99f / 57.29578f), 0, 10}, 8, 4, 0.4f * 2.99f / 3, 0, true},
      {"10 degrees up", {0, 10 * std::tan(10 / 57.29578f), 10}, 8, 4, 0, -10 * 0.4f / 2.5f, false},
      {"10 degrees up, tolerance 10", {0, 10 * std::tan(9.9f / 57.29578f), 10}, 6, 10, 0, -9.9f * 0.4f / 2.5f, true},
  };
  for (const Case& c : cases) {
    FireState state;
    std::vector<sim::ControlInput> out;
    const bool aimed = life::aim_at(state, out, FACING_Z, {0, 0, 0}, c.to, c.max_turn, c.tolerance);
    ASSERT_EQ(out.size(), 2u) << c.name;
    EXPECT_EQ(out[0].input, life::INPUT_LOOK_X);
    EXPECT_EQ(out[1].input, life::INPUT_LOOK_Y);
    EXPECT_NEAR(out[0].value, c.look_x, 1e-3) << c.name;
    EXPECT_NEAR(out[1].value, c.look_y, 1e-3) << c.name;
    EXPECT_EQ(aimed, c.aimed) << c.name;
  }
}

TEST(AimAt, AYawErrorOfExactlyThreeDegreesIsNotAimed) {
  FireState state;
  state.aim_offset = {3.0f, 0};  // the offset alone makes the error 3 degrees
  std::vector<sim::ControlInput> out;
  EXPECT_FALSE(life::aim_at(state, out, FACING_Z, {0, 0, 0}, {0, 0, 10}, 8, 4));
  EXPECT_EQ(state.aim_error[0], 3.0f);
  state.aim_offset = {2.999f, 0};
  EXPECT_TRUE(life::aim_at(state, out, FACING_Z, {0, 0, 0}, {0, 0, 10}, 8, 4));
}

TEST(AimAt, APointThatIsNotANumberTurnsNothingAndIsNotAimed) {
  const float nan = std::nanf("");
  for (Vec3 to : {Vec3{nan, 0, 10}, Vec3{0, nan, 10}, Vec3{INFINITY, 0, 0}}) {
    FireState state;
    std::vector<sim::ControlInput> out;
    EXPECT_FALSE(life::aim_at(state, out, FACING_Z, {0, 0, 0}, to, 8, 4));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].value, 0.0f);
    EXPECT_EQ(out[1].value, 0.0f);
  }
}

TEST(FriendTests, AMate1point4mBesideTheLineAtMidDistance) {
  // The mate's point is raised 0.3 m; he stands 0.3 m lower so that his raised point lies level with the line.
  const std::vector<Vec3> mates{{1.4f, -0.3f, 20}};
  EXPECT_TRUE(life::friend_in_line({0, 0, 0}, {0, 0, 40}, mates));
  // The cone at t = 0.5 of 40 m is 0.6 + 0.02 × 0.5 × 40 = 1.0 m wide: 1.4 m is outside, 0.9 m inside.
  EXPECT_FALSE(life::friend_in_cone({0, 0, 0}, {0, 0, 40}, mates));
  const std::optional<float> side = life::friend_in_cone({0, 0, 0}, {0, 0, 40}, std::vector<Vec3>{{0.9f, -0.3f, 20}});
  ASSERT_TRUE(side);
  EXPECT_EQ(*side, 1.0f);
  EXPECT_EQ(*life::friend_in_cone({0, 0, 0}, {0, 0, 40}, std::vector<Vec3>{{-0.9f, -0.3f, 20}}), -1.0f);
  // Up to 5 % beyond the target for the line; a line without length or no mates: nobody.
  EXPECT_TRUE(life::friend_in_line({0, 0, 0}, {0, 0, 40}, std::vector<Vec3>{{0, -0.3f, 41.9f}}));
  EXPECT_FALSE(life::friend_in_line({0, 0, 0}, {0, 0, 40}, std::vector<Vec3>{{0, -0.3f, 42.1f}}));
  EXPECT_FALSE(life::friend_in_line({0, 0, 0}, {0, 0, 0}, mates));
  EXPECT_FALSE(life::friend_in_line({0, 0, 0}, {0, 0, 40}, {}));
}

TEST(DropMotionInputs, KeepsAimingAndFiringInOrder) {
  std::vector<sim::ControlInput> out;
  for (uint64_t i : {0, 4, 3, 8, 9, 12, 5, 28, 29, 24}) out.push_back({.input = i, .value = 1});
  life::drop_motion_inputs(out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].input, 4u);
  EXPECT_EQ(out[1].input, 8u);
  EXPECT_EQ(out[2].input, 5u);
  EXPECT_EQ(out[3].input, 24u);
}

// The line-of-fire check on the demo level: a medic of side 1 and a team-mate.
struct LineOfFire : ::testing::Test {
  fire_test::Game g{{{sim::Side::One, 1}, {sim::Side::One, 0}}};
  sim::BotView view;
  void SetUp() override { view = g.view(0); }
  const std::vector<sim::PlayerView>& views() {
    view.view_cache.filled = false;
    return bot_api::player_views(view);
  }
};

TEST_F(LineOfFire, AFriendBeforeTheWallsAndNoWallTestWhileHeHolds) {
  const Vec3 aim = view.eye + life::forward_of(view.axes) * 40.0f;
  // The mate halfway along the line.
  g.soldier(1).mover.body.position = view.eye + life::forward_of(view.axes) * 20.0f - Vec3{0, 0.3f, 0};
  FireState state;
  state.wall_checks = true;
  life::fire_check(state, view, true, aim, views());
  EXPECT_TRUE(state.reason_held);
  EXPECT_EQ(state.held_reason, life::reason::FRIEND);
  ASSERT_TRUE(state.blocked_since);
  const double since = *state.blocked_since;
  view.time += 1;
  life::fire_check(state, view, true, aim, views());
  EXPECT_EQ(*state.blocked_since, since) << "held without a break keeps its start";
  // The mate gone: the line is clear (open ground ahead at base 1), blocked_since cleared.
  g.soldier(1).mover.body.position = view.position + Vec3{-50, 0, -50};
  life::fire_check(state, view, true, aim, views());
  EXPECT_FALSE(state.reason_held);
  EXPECT_FALSE(state.blocked_since);
  // Fire not wanted: nothing held.
  state.reason_held = true;
  life::fire_check(state, view, false, aim, views());
  EXPECT_FALSE(state.reason_held);
  EXPECT_EQ(state.held_reason, life::reason::FRIEND);
}

TEST_F(LineOfFire, WallsByWhichSegmentTheyBlock) {
  // The eye below the ground: the eye's line is blocked first.
  FireState state;
  state.wall_checks = true;
  g.soldier(1).mover.body.position = view.position + Vec3{-50, 0, -50};
  const Vec3 aim = view.eye + life::forward_of(view.axes) * 40.0f;
  sim::BotView buried = view;
  buried.eye = view.eye - Vec3{0, 6, 0};
  life::fire_check(state, buried, true, aim, views());
  EXPECT_TRUE(state.reason_held);
  EXPECT_EQ(state.held_reason, life::reason::WALL_EYE);
  EXPECT_EQ(state.wall_time, view.time);
  // The eye sees but the gun point (the body raised 0.6 m) is under the ground.
  sim::BotView low = view;
  low.position = view.position - Vec3{0, 8, 0};
  life::fire_check(state, low, true, aim, views());
  EXPECT_EQ(state.held_reason, life::reason::WALL_GUN);
  // Both see the aim point (above and behind), but the soldier faces the ground within 12 m: "wall_ahead".
  sim::BotView facing = view;
  facing.axes = sim::Mat3{1, 0, 0, 0, 0, 1, 0, -1, 0};  // forward straight down
  const Vec3 up_aim = view.eye + Vec3{0, 30, 0};
  life::fire_check(state, facing, true, up_aim, views());
  EXPECT_EQ(state.held_reason, life::reason::WALL_AHEAD);
  // Without the setting no wall is tested.
  state.wall_checks = false;
  life::fire_check(state, buried, true, aim, views());
  EXPECT_FALSE(state.reason_held);
}

// A swimmer floats with his body under the surface while his eye (and perhaps his gun) stays above it, and a
// swimming enemy's point lies under it: each time the shot would end in the water, so the trigger waits, with
// or without the wall tests; a friend in the line still comes first. A wader in the shallows fires.
TEST_F(LineOfFire, TheWaterHoldsFireWhenTheShooterOrHisTargetSwims) {
  g.soldier(1).mover.body.position = view.position + Vec3{-50, 0, -50};
  const float water = static_cast<float>(g.sim.level.world.water_level);
  const Vec3 ahead = life::forward_of(view.axes) * 40.0f;
  struct Case {
    const char* what;
    float body_y, gun_y, aim_y;  // heights over the water level
    bool held;
  } cases[] = {
      {"all above the water", 0.9f, 1.4f, 1.2f, false},
      {"a swimmer's body under it, eye and gun above", -0.5f, 0.2f, 1.2f, true},
      {"a wader's feet 0.25 m under it, his gun above", -0.25f, 1.4f, 1.2f, false},
      {"the gun under it", 0.9f, -0.1f, 1.2f, true},
      {"a swimming target's point under it", 0.9f, 1.4f, -0.2f, true},
  };
  for (const bool walls : {false, true}) {
    for (const Case& c : cases) {
      // Here the heights lie under base 1's ground, which the wall tests would see: with them only the water
      // cases count, the water being tested first.
      if (walls && !c.held) continue;
      sim::BotView v = view;
      v.position.y = water + c.body_y;
      v.fire_point = Vec3{v.position.x, water + c.gun_y, v.position.z};
      v.eye = Vec3{v.position.x, water + c.gun_y + 0.2f, v.position.z};
      Vec3 aim = v.eye + ahead;
      aim.y = water + c.aim_y;
      FireState state;
      state.wall_checks = walls;
      life::fire_check(state, v, true, aim, views());
      EXPECT_EQ(state.reason_held, c.held) << c.what << ", walls " << walls;
      if (c.held) {
        EXPECT_EQ(state.held_reason, life::reason::WATER) << c.what;
        EXPECT_TRUE(state.blocked_since) << c.what;
      }
    }
  }
  // A mate in the line holds first, as "friend".
  sim::BotView swimmer = view;
  swimmer.position.y = water - 0.5f;
  const Vec3 aim = view.eye + ahead;
  g.soldier(1).mover.body.position = view.eye + ahead * 0.5f - Vec3{0, 0.3f, 0};
  FireState state;
  life::fire_check(state, swimmer, true, aim, views());
  EXPECT_EQ(state.held_reason, life::reason::FRIEND);
}

}  // namespace
