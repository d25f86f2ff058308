// The life step on foot on the bot phase's own views: the fall, the leave turn, the reset after leaving a
// vehicle, and the small operations the stages call (stepping, gliding, the fire gate, the corridor and lying
// down) as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bots/individual/small_ops.h"
#include "views.h"

namespace {

using life_test::fresh_life;
using life_test::ViewGame;

// Order matters as well as content, and values are compared exactly.
bool same(const std::vector<sim::ControlInput>& a, const std::vector<sim::ControlInput>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].input != b[i].input || a[i].value != b[i].value) return false;
  }
  return true;
}

// The view lifted to `above` metres over the ground under the bot, falling at `vy`.
sim::BotView lifted(const sim::BotView& v, float above, float vy) {
  sim::BotView c = v;
  // The height is measured from the ground under the bot, not from zero, so the limits tested hold
  // wherever the demo level places him.
  c.position.y = life::ground_at(v, v.position.x, v.position.z) + above;
  c.velocity = {0, vy, 0};
  return c;
}

// Both limits must be passed at once. The first case passes both (10.5 m, 7 m/s); each later case
// takes one back below its limit and keeps the other, so a failure shows which limit broke.
TEST(LifeFoot, AFastFallHighUpGivesOnlyTheParachute) {
  ViewGame g;
  auto l = fresh_life(g);
  std::vector<sim::ControlInput> out;
  life::tick(*l, lifted(g.view(), 10.5f, -7.0f), out);
  EXPECT_TRUE(same(out, {{22, 1.0f}}));
  EXPECT_EQ(l->activity, "fall");
  life::tick(*l, lifted(g.view(), 9.5f, -7.0f), out);
  EXPECT_FALSE(same(out, {{22, 1.0f}})) << "below 10 m the cascade goes on";
  life::tick(*l, lifted(g.view(), 10.5f, -5.0f), out);
  EXPECT_FALSE(same(out, {{22, 1.0f}})) << "slower than 6 m/s the cascade goes on";
}

TEST(LifeFoot, TheLeaveTurnHoldsThreeInputsUntilItsTime) {
  ViewGame g;
  auto l = fresh_life(g);
  std::vector<sim::ControlInput> out;
  sim::BotView v = g.view();
  life::tick(*l, v, out);
  // The end lies three ticks ahead, so the steps at 0, 1 and 2 ticks hold the turn and the fourth,
  // at the end time, clears it.
  l->shore.leave_turn = life::LeaveTurn{.hx = -1, .hz = 0, .until = v.time + 3.0 / 30};
  for (int k = 0; k < 3; ++k) {
    life::tick(*l, v, out);
    // The list is not emptied between steps, so a constant three also shows that the life step
    // replaces its content rather than adding to it.
    ASSERT_EQ(out.size(), 3u) << "tick " << k;
    EXPECT_EQ(out[0].input, life::INPUT_LOOK_X);
    EXPECT_EQ(out[1].input, life::INPUT_LOOK_Y);
    EXPECT_EQ(out[1].value, 0.0f);
    EXPECT_EQ(out[2].input, life::INPUT_THROTTLE);
    EXPECT_EQ(out[2].value, 1.0f);
    EXPECT_EQ(l->activity, "leave");
    v.time += 1.0 / 30;
  }
  life::tick(*l, v, out);
  EXPECT_FALSE(l->shore.leave_turn.has_value()) << "cleared once its time has passed";
  EXPECT_NE(l->activity, "leave");
}

TEST(LifeFoot, LeavingAVehicleSeeksAgainAfter15SecondsOnlyWithKeepVehicles) {
  for (const bool keep : {true, false}) {
    ViewGame g;
    auto l = fresh_life(g, life::LevelTuning{.switch_a = keep});
    std::vector<sim::ControlInput> out;
    const sim::BotView& v = g.view();
    life::tick(*l, v, out);
    // This mark alone tells the next step on foot that the bot has just left a vehicle; the step
    // clears it with either tuning.
    l->clock.leave_at = v.time;  // what the step in a vehicle leaves behind
    l->walker.way.push_back({1, 2, 3});
    life::tick(*l, v, out);
    EXPECT_FALSE(l->clock.leave_at.has_value());
    EXPECT_EQ(l->vehicle.retry_set, keep);
    if (keep) {
      // Both steps use the same view time, so the retry falls exactly 15 s after the leaving. The
      // time is checked only where retry_set says it holds.
      EXPECT_EQ(l->vehicle.retry_at, v.time + 15.0);
    }
    EXPECT_FALSE(l->shore.on_water);
  }
}

// Throttle and yaw each take -1, 0 or 1, which gives the eight directions, and the nearest
// multiple of 45 degrees wins: 70 is nearer to 90 than to 45, so the step is purely sideways, and
// -110 is nearer to -90 than to -135.
TEST(LifeSmall, StepTowardChoosesOneOfEightDirections) {
  struct Case {
    float deg;
    float throttle, yaw;
  };
  const Case cases[] = {{0, 1, 0}, {45, 1, 1}, {-45, 1, -1}, {70, 0, 1}, {180, -1, 0}, {-110, 0, -1}};
  for (const Case& c : cases) {
    const float a = c.deg / 57.29578f;
    std::vector<sim::ControlInput> out;
    // The bot faces +z, so an angle of 0 gives the direction (0, 1), straight ahead, and positive
    // angles turn toward +x.
    life::step_toward(0, 1, {std::sin(a), std::cos(a)}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].input, life::INPUT_THROTTLE);
    EXPECT_EQ(out[0].value, c.throttle) << c.deg;
    EXPECT_EQ(out[1].input, life::INPUT_YAW);
    EXPECT_EQ(out[1].value, c.yaw) << c.deg;
  }
}

TEST(LifeSmall, GlideSteersOnlyHighEnoughAndFallingFastEnough) {
  ViewGame g;
  const sim::BotView& v = g.view();
  // The target keeps the bot's unlifted height and lies 50 m to the side, so only the lifted
  // view's height and fall speed differ between the calls.
  const sim::Vec3 target{v.position.x + 50, v.position.y, v.position.z};
  std::vector<sim::ControlInput> out;
  EXPECT_FALSE(life::glide(lifted(v, 2.9f, -3.0f), target, out)) << "below 3 m";
  EXPECT_FALSE(life::glide(lifted(v, 20.0f, -0.4f), target, out)) << "not falling";
  ASSERT_TRUE(life::glide(lifted(v, 5.0f, -3.0f), target, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].input, life::INPUT_LOOK_X);
  EXPECT_EQ(out[1].input, life::INPUT_LOOK_Y);
  ASSERT_TRUE(life::glide(lifted(v, 12.0f, -7.0f), target, out));
  // The previous call left two inputs in the same list; three here, not five, shows that a
  // successful glide starts the list afresh.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].input, 22u) << "the parachute first";
}

TEST(LifeSmall, FireReadyNeedsTheReactionTheShotTimeAndWithTheGateAFiringReason) {
  auto l = life::new_life(life::LevelTuning{}, nullptr, 0, 0);
  l->combat.react_until = 1.0;
  l->combat.next_shot = 2.0;
  // At 0.5 neither time has come, at 1.5 only the reaction is over, and at 2.0 the shot time
  // itself already counts as reached.
  EXPECT_FALSE(life::fire_ready(*l, 0.5));
  EXPECT_FALSE(life::fire_ready(*l, 1.5));
  EXPECT_TRUE(life::fire_ready(*l, 2.0));
  // This mark waives the wait for the next shot: 1.5 was refused above and now passes, with the
  // reaction time already over.
  l->marks.ready_now = true;
  EXPECT_TRUE(life::fire_ready(*l, 1.5));
  // From here on the time is 3.0, past both limits, so only the gate or the block can refuse.
  l->marks.reason_gate = true;
  l->combat.reason = life::reason::EMPTY;
  EXPECT_FALSE(life::fire_ready(*l, 3.0)) << "\"empty\" is no firing reason";
  for (const std::string_view r : {life::reason::PAUSE, life::reason::CYCLE, life::reason::TRIGGER}) {
    l->combat.reason = r;
    EXPECT_TRUE(life::fire_ready(*l, 3.0)) << r;
  }
  // The block wins even though the last reason set in the loop has just allowed fire.
  l->marks.fire_blocked = true;
  EXPECT_FALSE(life::fire_ready(*l, 3.0));
}

// A mate counts when he stands between 0.6 d and d + 40 m along the line and within 20 m to its
// side, where d is the length from start to end but at least 1.
TEST(LifeSmall, TheCorridorIsAtLeastOneMetreLong) {
  sim::BotView v;
  v.team = sim::Side::One;
  v.player = sim::PlayerRow(0);
  auto mate = [](float x, float z, sim::Side side) {
    return sim::PlayerView{.player = sim::PlayerRow(1), .team = side, .position = {x, 0, z}};
  };
  // Half a metre apart, so d is raised to 1. With 0.5 the near limit would be 0.3 and the far one
  // 40.5, and the mates at 0.4 and 40.9 would both give the opposite answer.
  const sim::Vec3 from{0, 0, 0}, to{0.5f, 0, 0};
  struct Case {
    sim::PlayerView p;
    bool in;
  };
  const Case cases[] = {
      {mate(0.7f, 5, sim::Side::One), true},    // beyond 0.6 of d = 1
      {mate(0.4f, 5, sim::Side::One), false},   // 0.4 < 0.6 d: d is 1, not 0.5
      {mate(40.9f, 0, sim::Side::One), true},   // below d + 40
      {mate(41.1f, 0, sim::Side::One), false},
      {mate(10, 19.9f, sim::Side::One), true},
      {mate(10, 20.1f, sim::Side::One), false},
      {mate(10, 0, sim::Side::Two), false},     // not of the bot's side
  };
  for (const Case& c : cases) {
    const std::vector<sim::PlayerView> players{c.p};
    EXPECT_EQ(life::corridor_any(players, v, from, to), c.in) << c.p.position.x << ", " << c.p.position.z;
  }
}

TEST(LifeSmall, LyingDownPressesAtMostEveryTwoSecondsAndNeverWhileLying) {
  auto l = life::new_life(life::LevelTuning{}, nullptr, 0, 0);
  sim::BotView v;
  std::vector<sim::ControlInput> out;
  // The two seconds run from the last press, not the last call: the press at 0 holds back 1.0 and
  // 1.9, 2.0 presses again and holds back 3.0.
  for (const double t : {0.0, 1.0, 1.9, 2.0, 3.0, 4.0}) {
    v.time = t;
    out.clear();
    life::lie_down(*l, v, out);
    // The wish to lie is set on every call, also on those that press nothing.
    EXPECT_TRUE(l->lay_down_now);
    EXPECT_EQ(out.size(), (t == 0.0 || t == 2.0 || t == 4.0) ? 1u : 0u) << t;
  }
  v.stance = 2;
  // Six seconds after the last press the timer no longer holds anything back, so only the stance
  // can keep the list empty.
  v.time = 10;
  out.clear();
  life::lie_down(*l, v, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
