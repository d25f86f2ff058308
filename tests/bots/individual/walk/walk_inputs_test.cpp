// The walking inputs and stall stages on the views the bot phase built for two bots at base 1: the stall clock with
// its jump at 1.5 s and dead end at 5 s, a metre's gain or a new point restarting it, the dead ends' bound, the
// wiggle's sides, the ladder that stops every watch, the side-step that never goes toward the soldier in the way,
// the holds of 2, 3 and 6 s, and the climbing look.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "bots/individual/walk_inputs.h"
#include "bots/individual/walk_stall.h"
#include "walk_fixture.h"

namespace {

using body::GroundPoint;
using walker::WalkerState;

class WalkInputs : public walk_tests::WalkFixture {
 protected:
  // One stall step toward `point` at time t, standing at the bot's place: whether it pressed jump, whether the
  // heading list took over.
  struct Stalled {
    bool jumped = false;
    bool held = false;
    std::optional<float> yaw;
  };
  Stalled stall_step(WalkerState& w, double t, std::optional<GroundPoint> point, bool no_target = false,
                     uint64_t player = 0, std::optional<sim::Vec3> at = std::nullopt) {
    const sim::BotView base = view();
    const sim::BotView v = moved(base, t, at.value_or(base.position));
    list_.clear();
    Stalled s;
    s.held = life::walk_fight_step(w, v, rng_, player, point, point.has_value(), no_target, list_, out_, soldiers_);
    for (const sim::ControlInput& c : list_) {
      if (c.input == life::INPUT_ACTION && c.value == 1.0f) s.jumped = true;
      if (c.input == life::INPUT_YAW) s.yaw = c.value;
    }
    return s;
  }
  GroundPoint ahead(float m) const { return {view().position.x + m, view().position.z}; }

  uint64_t rng_ = 77;
  std::vector<sim::ControlInput> list_, out_;
  std::vector<bot_api::SoldierView> soldiers_;
};

TEST_F(WalkInputs, TheBotJumpsAfterOneAndAHalfSecondsAndGivesThePointUpAfterFive) {
  const double t0 = view().time;
  struct Case {
    double after_s;
    bool jumped;
    bool gave_up;
  } cases[] = {{0.0, false, false}, {1.5, false, false}, {1.6, true, false}, {5.0, true, false}, {5.1, true, true}};
  for (const Case& c : cases) {
    WalkerState w;
    walker::start(w, view());
    w.way = {{ahead(30)[0], view().position.y - 1, ahead(30)[1]}};
    w.spot = ahead(30);
    stall_step(w, t0, ahead(30));
    const Stalled s = stall_step(w, t0 + c.after_s, ahead(30));
    EXPECT_EQ(s.jumped, c.jumped) << c.after_s;
    EXPECT_EQ(w.dead_ends.size(), c.gave_up ? 1u : 0u) << c.after_s;
    EXPECT_EQ(w.way.empty(), c.gave_up) << c.after_s;
    EXPECT_EQ(w.pending_note.has_value(), c.gave_up) << "the failed stretch is noted: " << c.after_s;
  }
}

TEST_F(WalkInputs, AMetresGainOrANewPointRestartsTheStallClock) {
  const double t0 = view().time;
  const sim::Vec3 o = view().position;
  WalkerState w;
  walker::start(w, view());
  const GroundPoint p = ahead(30);
  EXPECT_EQ(life::progress_watch(w, moved(view(), t0, o), p), 0.0);
  EXPECT_DOUBLE_EQ(life::progress_watch(w, moved(view(), t0 + 1, {o.x + 0.99f, o.y, o.z}), p), 1.0) << "0.99 m";
  EXPECT_EQ(life::progress_watch(w, moved(view(), t0 + 2, {o.x + 1.01f, o.y, o.z}), p), 0.0) << "1.01 m";
  EXPECT_DOUBLE_EQ(life::progress_watch(w, moved(view(), t0 + 3, {o.x + 1.01f, o.y, o.z}), p), 1.0);
  EXPECT_EQ(life::progress_watch(w, moved(view(), t0 + 4, {o.x + 1.01f, o.y, o.z}), ahead(31)), 0.0) << "new point";
  EXPECT_EQ(life::progress_watch(w, moved(view(), t0 + 5, o), std::nullopt), 0.0) << "no point";
  EXPECT_EQ(w.progress_best, std::numeric_limits<float>::max());
  EXPECT_EQ(life::progress_watch(w, moved(view(), t0 + 6, o), GroundPoint{NAN, 3}), 0.0) << "NaN is a new point";
  EXPECT_EQ(life::progress_watch(w, moved(view(), t0 + 7, o), GroundPoint{NAN, 3}), 0.0) << "and never the same";
}

TEST_F(WalkInputs, TheSeventeenthDeadEndDropsTheOldest) {
  WalkerState w;
  walker::start(w, view());
  const double t0 = view().time;
  for (int i = 0; i < 17; ++i) {
    const GroundPoint p = ahead(20.0f + static_cast<float>(i));
    const double t = t0 + 10.0 * i;
    stall_step(w, t, p);
    stall_step(w, t + 5.1, p);
    ASSERT_EQ(w.dead_ends.size(), static_cast<size_t>(std::min(i + 1, 16))) << i;
  }
  EXPECT_EQ(w.dead_ends.front(), ahead(21)) << "the first one went";
  EXPECT_EQ(w.dead_ends.back(), ahead(36));
  for (int i = 0; i < 30; ++i) walker::add_dead_end(w, ahead(100.0f + static_cast<float>(i)));
  EXPECT_EQ(w.dead_ends.size(), 16u) << "the walker's own dead ends are bounded the same way";
}

TEST_F(WalkInputs, TheWiggleFlipsEveryThreeSecondsAndOppositeParitiesWiggleApart) {
  struct Case {
    double t;
    uint64_t player;
    float yaw;
  } cases[] = {{7.6, 0, 1.0f}, {7.6, 1, -1.0f}, {9.1, 0, -1.0f}, {9.1, 1, 1.0f}, {11.9, 0, -1.0f}, {12.0, 0, 1.0f},
               {12.0, 3, -1.0f}};
  for (const Case& c : cases) {
    WalkerState w;
    walker::start(w, view());
    stall_step(w, c.t - 2.0, ahead(30), true, c.player);
    const Stalled s = stall_step(w, c.t, ahead(30), true, c.player);
    ASSERT_TRUE(s.yaw) << c.t;
    EXPECT_EQ(*s.yaw, c.yaw) << c.t << " player " << c.player;
  }
}

TEST_F(WalkInputs, OnALadderOrWithoutMayWalkNoStallAndNoUnstick) {
  const double t0 = view().time;
  WalkerState w;
  walker::start(w, view());
  w.way = {{ahead(1)[0], view().position.y + 2, ahead(1)[1]}};
  soldier().soldier_anim->on_ladder = 1;
  EXPECT_TRUE(walker::on_ladder(view()));
  for (double t : {0.0, 3.0, 12.0, 30.0}) {
    EXPECT_EQ(life::progress_watch(w, moved(view(), t0 + t, view().position), ahead(1)), 0.0) << t;
    EXPECT_FALSE(life::heading_inputs(w, moved(view(), t0 + t, view().position), rng_, true, out_));
    EXPECT_EQ(w.anchor_at, t0 + t) << "the anchor follows the climber";
  }
  soldier().soldier_anim->dead = true;
  EXPECT_FALSE(walker::on_ladder(view())) << "a dead soldier climbs nothing";
  soldier().soldier_anim->dead = false;
  soldier().soldier_anim->on_ladder = 0;
  WalkerState still;
  walker::start(still, view());
  for (double t : {0.0, 11.0, 25.0}) {
    EXPECT_FALSE(life::heading_inputs(still, moved(view(), t0 + t, view().position), rng_, false, out_));
    EXPECT_EQ(still.hold_until, 0.0) << "without may_walk the anchor watch never unsticks";
  }
}

TEST_F(WalkInputs, HoldsOfTwoThreeAndSixSeconds) {
  const double t0 = view().time;
  // The anchor watch: 10 s within 4 m of the anchor, and the free heading of unstick is held 3 s.
  WalkerState anchored;
  walker::start(anchored, view());
  EXPECT_FALSE(life::heading_inputs(anchored, moved(view(), t0 + 9.9, view().position), rng_, true, out_));
  EXPECT_EQ(anchored.hold_until, 0.0);
  EXPECT_FALSE(life::heading_inputs(anchored, moved(view(), t0 + 10, view().position), rng_, true, out_));
  EXPECT_DOUBLE_EQ(anchored.hold_until, t0 + 13);
  ASSERT_TRUE(life::heading_inputs(anchored, moved(view(), t0 + 11, view().position), rng_, true, out_));
  ASSERT_EQ(out_.size(), 4u) << "turn, level look, run, jump";
  EXPECT_EQ(out_[3].input, life::INPUT_ACTION);
  // The free heading of choose_walk_direction: 6 s, and the bot's place as its stuck point.
  WalkerState free;
  walker::start(free, view());
  free.spot = ahead(40);
  ASSERT_TRUE(life::choose_walk_direction(free, moved(view(), t0, view().position), rng_));
  EXPECT_DOUBLE_EQ(free.hold_until, t0 + 6);
  EXPECT_TRUE(free.stuck_point);
  EXPECT_FALSE(free.spot);
  EXPECT_EQ(free.recent_headings.size(), 1u);
  // The side-step past the object standing 2.5 m ahead in the way (base 1's parked Sherman: the bot window's object
  // views list the objects with seats, not soldiers): 2 s, never toward it.
  uint64_t sherman = 0;
  while (sherman < sim_->control_objects.size() &&
         sim_->control_objects[sim::ObjectRow(sherman)].template_name != "Sherman") {
    ++sherman;
  }
  ASSERT_LT(sherman, sim_->control_objects.size()) << "base 1's parked Sherman";
  const sim::Vec3 tank = sim_->control_objects[sim::ObjectRow(sherman)].mover.body.position;
  const sim::Vec3 o{tank.x - 2.5f, tank.y + 1, tank.z};
  for (const GroundPoint point : {GroundPoint{o.x + 30, o.z}, GroundPoint{o.x + 30, o.z + 4},
                                  GroundPoint{o.x + 30, o.z - 4}}) {
    WalkerState w;
    walker::start(w, moved(view(), t0, o));
    w.team_walk = 1;
    stall_step(w, t0, point, false, 0, o);
    stall_step(w, t0 + 1.6, point, false, 0, o);
    ASSERT_DOUBLE_EQ(w.hold_until, t0 + 3.6) << point[1] - o.z;
    const GroundPoint towards{1, 0};
    EXPECT_LE(w.heading[0] * towards[0] + w.heading[1] * towards[1], 1e-6f) << "not toward the tank";
    const float side = point[1] - o.z;
    EXPECT_TRUE(side == 0 || w.heading[1] * side > 0.0f) << "the side nearer the point first";
  }
  // Alone the bot does not side-step: it jumps.
  WalkerState lone;
  walker::start(lone, moved(view(), t0, o));
  stall_step(lone, t0, GroundPoint{o.x + 30, o.z}, false, 0, o);
  EXPECT_TRUE(stall_step(lone, t0 + 1.6, GroundPoint{o.x + 30, o.z}, false, 0, o).jumped);
  EXPECT_EQ(lone.hold_until, 0.0);
}

TEST_F(WalkInputs, TheClimbingLookAimsThirtyDegreesUpOrDownWithinFour) {
  const sim::Vec3 o = view().position;
  const float feet = o.y - 1;
  struct Case {
    float point_dy;   // the first way point above the feet
    float pitch_deg;  // the bot's look pitch
    bool climbing;
    float look;
  } cases[] = {
      {2.0f, 0, true, -4.0f},   // up: (0 - 30) / 2.5, clamped
      {2.0f, 25, true, -2.0f},  // (25 - 30) / 2.5
      {2.0f, 45, true, 4.0f},
      {-2.0f, 0, true, 4.0f},   // down: (0 + 30) / 2.5, clamped
      {-2.0f, -35, true, -2.0f},
      {1.4f, 5, false, 2.0f},   // not far enough above: toward level, 5 / 2.5
      {1.5f, 0, true, -4.0f},
  };
  for (const Case& c : cases) {
    sim::BotView v = view();
    const float p = c.pitch_deg / life::DEG_PER_RAD;
    v.axes[6] = std::cos(p), v.axes[7] = std::sin(p), v.axes[8] = 0;
    WalkerState w;
    w.way = {{o.x + 2, feet + c.point_dy, o.z}};
    const life::ClimbPitch cp = life::climb_pitch(w, v);
    EXPECT_EQ(cp.climbing, c.climbing) << c.point_dy << " " << c.pitch_deg;
    EXPECT_NEAR(cp.look, c.look, 1e-4f) << c.point_dy << " " << c.pitch_deg;
  }
  // Farther than 3 m, only a soldier climbing in ladder state 1 climbs.
  WalkerState w;
  w.way = {{o.x + 5, feet + 2, o.z}};
  EXPECT_FALSE(life::climb_pitch(w, view()).climbing);
  soldier().soldier_anim->on_ladder = 1;
  EXPECT_TRUE(life::climb_pitch(w, view()).climbing);
  soldier().soldier_anim->on_ladder = 2;
  EXPECT_FALSE(life::climb_pitch(w, view()).climbing);
}

TEST_F(WalkInputs, SteeringTurnsTowardThePointAndRunsOnlyWithinSixtyDegrees) {
  struct Case {
    GroundPoint d;
    float look_x;
    float throttle;
  } cases[] = {{{1, 0}, 0.0f, 1.0f}, {{1, 1}, 6.0f, 1.0f}, {{0, 1}, 10.0f, 0.0f}, {{1, -0.5f}, -3.5420f, 1.0f}};
  for (const Case& c : cases) {
    list_.clear();
    life::steer_inputs({1, 0}, c.d, list_);
    ASSERT_EQ(list_.size(), 2u);
    EXPECT_NEAR(list_[0].value, -c.look_x, 1e-3f) << c.d[0] << "," << c.d[1];
    EXPECT_EQ(list_[1].value, c.throttle);
  }
  list_.clear();
  life::steer_inputs({1, 0}, std::nullopt, list_);
  ASSERT_EQ(list_.size(), 1u);
  EXPECT_EQ(list_[0].value, 0.0f);
}

}  // namespace
