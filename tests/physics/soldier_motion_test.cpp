// The soldier's movement on the demo level: a joined player's soldier, his keys written as the server writes a
// client's, every tick the whole tick (his step, the contact pass that lands him, the grip). The rules are read
// off what he does: his walking velocity, his ramps and look angles, his body's turn and lift, his states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gamemaker/demo_level.h"
#include "gamemaker/soldier_anims.h"
#include "physics/anim/channel.h"
#include "physics/anim/soldier_motion.h"
#include "physics/anim/soldier_reactions.h"
#include "sim/geometry.h"
#include "sim/sim.h"
#include "sim/spawn.h"
#include "support/soldier_demo.h"

namespace sim {
namespace {

using testing::Held;

float length(Vec3 v) { return std::sqrt(base::dot(v, v)); }

// An angle difference brought into (-180, 180].
float wrapped_deg(float a) {
  while (a > 180) a -= 360;
  while (a <= -180) a += 360;
  return a;
}

// A slope of the demo level's western hill (its top at (600, 1440), 40 m over the plain): 180 m out from the top
// along the diagonal that a soldier of side one faces when he spawns, where the hill falls steepest.
constexpr float SLOPE_X = 727.3f;
constexpr float SLOPE_Z = 1567.3f;
// The middle of the demo level's basin, whose floor lies some 8 m under the water.
constexpr float BASIN_X = 1280;
constexpr float BASIN_Z = 560;

class SoldierMotion : public testing::SoldierOnDemoGround {
 protected:
  Vec3 facing() { return Vec3{body().orientation[6], body().orientation[7], body().orientation[8]}; }
};

struct SpeedCase {
  const char* name;
  Held held;
  int ticks;
  float speed_factor;  // the pace his spawn drew for him
  float speed;         // m/s on the last tick
};

TEST_F(SoldierMotion, WalkingSpeedsByKeysAndRamp) {
  const float six_ticks = (120.0f / 127.0f) * (120.0f / 127.0f) * 6.0f;
  const std::vector<SpeedCase> cases = {
      {"forward, seven ticks", {{anim::INPUT_THROTTLE, 1}}, 7, 1.0f, 6.0f},
      {"forward, six ticks", {{anim::INPUT_THROTTLE, 1}}, 6, 1.0f, six_ticks},
      {"forward at a slow pace", {{anim::INPUT_THROTTLE, 1}}, 7, 0.7f, 4.2f},
      {"backward", {{anim::INPUT_THROTTLE, -1}}, 7, 1.0f, 4.0f},
      {"forward walking", {{anim::INPUT_THROTTLE, 1}, {anim::INPUT_WALK, 1}}, 7, 1.0f, 2.0f},
      {"sideways", {{anim::INPUT_YAW, 1}}, 7, 1.0f, 4.0f},
      {"half a key still runs", {{anim::INPUT_THROTTLE, 0.2f}}, 7, 1.0f, 6.0f},
      {"a key too slight to count", {{anim::INPUT_THROTTLE, 0.0005f}}, 7, 1.0f, 0.0f},
      {"a non-number walks nowhere", {{anim::INPUT_THROTTLE, std::numeric_limits<float>::quiet_NaN()}}, 7, 1.0f,
       0.0f},
  };
  for (const SpeedCase& c : cases) {
    start();
    soldier().speed_factor = c.speed_factor;
    for (int t = 0; t < c.ticks; ++t) tick(c.held);
    EXPECT_NEAR(length(walked()), c.speed, 1e-4f) << c.name;
    EXPECT_EQ(walked().y, 0.0f) << c.name;
    EXPECT_TRUE(touch().landed) << c.name << ": he walks on the ground";
  }
}

TEST_F(SoldierMotion, TheRampsRiseBySixTicksAndFallByEleven) {
  std::vector<int32_t> ramp;
  for (int t = 0; t < 7; ++t) {
    tick({{anim::INPUT_THROTTLE, 1}});
    ramp.push_back(soldier().walk_forward);
  }
  EXPECT_EQ(ramp, (std::vector<int32_t>{20, 40, 60, 80, 100, 120, 127}));
  EXPECT_EQ(soldier().move_bits, 1);
  int ticks = 0;
  while (soldier().walk_forward != 0 && ticks < 100) {
    tick({});
    ++ticks;
  }
  EXPECT_EQ(ticks, 11);
  EXPECT_EQ(soldier().move_bits, 0);
}

TEST_F(SoldierMotion, FreeLookTurnsTheViewUntilItsLimitThenTheBody) {
  const Mat3 start_orientation = body().orientation;
  const float start_heading = heading_deg();
  for (int t = 0; t < 14; ++t) tick({{anim::INPUT_LOOK_X, 1}});
  EXPECT_EQ(body().orientation, start_orientation) << "within -14 look units the body holds still";
  EXPECT_NEAR(soldier().look_yaw, -14.0f, 1e-4f);
  for (int t = 0; t < 6; ++t) tick({{anim::INPUT_LOOK_X, 1}});
  EXPECT_EQ(soldier().look_yaw, anim::LOOK_YAW_MIN);
  // Six ticks at the limit, each turning the body by turn × s1 × 3 = 3 degrees.
  EXPECT_NEAR(wrapped_deg(heading_deg() - start_heading), 18.0f, 1e-3f);

  start();
  for (int t = 0; t < 30; ++t) tick({{anim::INPUT_LOOK_X, -1}});
  EXPECT_EQ(soldier().look_yaw, anim::LOOK_YAW_MAX) << "the other way the limit is 20";
}

TEST_F(SoldierMotion, WalkingFoldsTheFreeLookIntoTheBody) {
  const float start_heading = heading_deg();
  for (int t = 0; t < 10; ++t) tick({{anim::INPUT_LOOK_X, 1}});
  ASSERT_NEAR(soldier().look_yaw, -10.0f, 1e-4f);
  tick({{anim::INPUT_THROTTLE, 1}});
  EXPECT_EQ(soldier().look_yaw, 0.0f);
  EXPECT_NEAR(wrapped_deg(heading_deg() - start_heading), 30.0f, 1e-3f);
}

TEST_F(SoldierMotion, ViewPitchStopsAtThirtyEightUnitsEitherWay) {
  for (int t = 0; t < 60; ++t) tick({{anim::INPUT_LOOK_Y, 1}});
  EXPECT_EQ(soldier().look_pitch, -anim::LOOK_PITCH_LIMIT);
  EXPECT_EQ(soldier().drift_pitch, -anim::DRIFT_LIMIT);
  for (int t = 0; t < 120; ++t) tick({{anim::INPUT_LOOK_Y, -1}});
  EXPECT_EQ(soldier().look_pitch, anim::LOOK_PITCH_LIMIT);
  tick({{anim::INPUT_LOOK_Y, std::numeric_limits<float>::infinity()}});
  EXPECT_EQ(soldier().look_pitch, anim::LOOK_PITCH_LIMIT) << "an absurd look input moves nothing";
}

// What one tick's keys did to his vertical speed, read against a twin game: `before` runs in a fresh game, then
// `last`; the same again with `twin` as the last tick. The difference over a tick is the upward acceleration the
// last keys added, since everything else the two games did was the same.
struct Lift {
  float per_s2 = 0;         // the added upward acceleration
  float horizontal = 0;     // his speed over the ground after `last`
  float twin_horizontal = 0;
  Vec3 walked{};            // the walking velocity `last` handed on
  Vec3 normal{};            // the ground normal he stood on before `last`
  Vec3 walked_before{};     // the walking velocity of the tick before `last`
  bool landed_after = false;
};

class SoldierJump : public SoldierMotion {
 protected:
  Lift lift(const std::function<void()>& before, const Held& last, const Held& twin) {
    Lift l;
    start();
    before();
    tick(twin);
    const Vec3 v_twin = body().velocity;
    start();
    before();
    l.normal = touch().normal;
    l.walked_before = walked();
    tick(last);
    l.per_s2 = (body().velocity.y - v_twin.y) / testing::SOLDIER_DT;
    l.horizontal = std::hypot(body().velocity.x, body().velocity.z);
    l.twin_horizontal = std::hypot(v_twin.x, v_twin.z);
    l.walked = walked();
    l.landed_after = touch().landed;
    return l;
  }
};

struct JumpCase {
  const char* name;
  bool in_air;
  bool crouched;
  float action;
  float lift;  // upward acceleration added
};

TEST_F(SoldierJump, JumpRules) {
  const std::vector<JumpCase> cases = {
      {"standing on the ground", false, false, 1, 180.0f},
      {"in the air", true, false, 1, 0.0f},
      {"crouching", false, true, 1, 0.0f},
      {"no key", false, false, 0.0f, 0.0f},
  };
  for (const JumpCase& c : cases) {
    const Held stance = c.crouched ? Held{{anim::INPUT_CROUCH, 1}} : Held{};
    Held last = stance;
    last.push_back({anim::INPUT_ACTION, c.action});
    const Lift l = lift(
        [&] {
          if (c.crouched) {
            for (int t = 0; t < 3; ++t) tick(stance);
            ASSERT_EQ(anim::stance(anim::lower_flags(soldier())), anim::Stance::Crouching) << c.name;
          }
          if (c.in_air) {
            tick({{anim::INPUT_ACTION, 1}});
            ASSERT_FALSE(touch().landed) << c.name << ": the jump took him off the ground";
          }
        },
        last, stance);
    EXPECT_NEAR(l.per_s2, c.lift, 1e-2f) << c.name;
    EXPECT_EQ(l.walked, (Vec3{0, 0, 0})) << c.name;
    // The step clears the landing; only a contact makes it again, and a jump leaves the ground.
    EXPECT_EQ(l.landed_after, c.lift == 0 && !c.in_air) << c.name;
  }
}

TEST_F(SoldierJump, AJumpUphillLiftsLessThanOneDownhill) {
  // Running forward on the slope takes him down the hill, running backward up it.
  const Held down{{anim::INPUT_THROTTLE, 1}}, up{{anim::INPUT_THROTTLE, -1}};
  std::vector<Lift> lifts;
  for (const Held& run : {down, up}) {
    Held jump = run;
    jump.push_back({anim::INPUT_ACTION, 1});
    lifts.push_back(lift(
        [&] {
          place_at(SLOPE_X, SLOPE_Z);
          for (int t = 0; t < 7; ++t) tick(run);
        },
        jump, run));
    const Lift& l = lifts.back();
    ASSERT_LT(l.normal.y, 0.995f) << "he stands on the slope";
    const Vec3 d = l.walked_before * (1.0f / length(l.walked_before));
    const float q = std::min(1.0f, 1.0f + base::dot(d, l.normal));  // 1 + d·n with d the unit direction of the run
    EXPECT_NEAR(l.per_s2, q * l.normal.y * 180.0f, 1e-2f);
    EXPECT_LT(l.horizontal, l.twin_horizontal) << "the run's speed is taken back";
  }
  EXPECT_LT(lifts[1].per_s2, lifts[0].per_s2 - 10.0f) << "uphill the jump lifts less";
}

TEST_F(SoldierMotion, StanceKeysThroughTheMachine) {
  for (int t = 0; t < 2; ++t) tick({{anim::INPUT_CROUCH, 1}});
  EXPECT_EQ(lower_name(), "Lb_Crouch");
  for (int t = 0; t < 7; ++t) tick({{anim::INPUT_CROUCH, 1}, {anim::INPUT_THROTTLE, 1}});
  const float top = 2.0f * anim::state(*soldier().machine, *soldier().lower.state).speeds[0];
  EXPECT_NEAR(length(walked()), top * soldier().speed_factor, 1e-4f) << "crouched the top speed is 2 m/s";
  for (int t = 0; t < 12; ++t) tick({});
  EXPECT_EQ(lower_name(), "Lb_Stand") << "letting go of the key stands him up";
  tick({{anim::INPUT_LIE, 1}});
  EXPECT_EQ(lower_name(), "Lb_Lie");
}

TEST_F(SoldierMotion, LyingAlongASlopeAndStandingUprightOnIt) {
  place_at(SLOPE_X, SLOPE_Z);
  const Vec3 up0{body().orientation[3], body().orientation[4], body().orientation[5]};
  EXPECT_NEAR(up0.y, 1.0f, 1e-5f) << "standing on the slope he stands straight up";
  tick({{anim::INPUT_LIE, 1}});
  ASSERT_EQ(lower_name(), "Lb_Lie");
  for (int t = 0; t < 200; ++t) tick({});
  const Vec3 n = touch().normal;
  ASSERT_LT(n.y, 0.995f) << "the ground under him slopes";
  const Vec3 up{body().orientation[3], body().orientation[4], body().orientation[5]};
  EXPECT_NEAR(base::dot(up, n), 1.0f, 1e-4f) << "a lying soldier lies along the ground";

  // Getting up from the slope (by way of a crouch) he stands straight up again.
  tick({{anim::INPUT_CROUCH, 1}});
  for (int t = 0; t < 120 && lower_name() != "Lb_Stand"; ++t) tick({});
  ASSERT_EQ(lower_name(), "Lb_Stand");
  for (int t = 0; t < 40; ++t) tick({});
  EXPECT_NEAR(body().orientation[4], 1.0f, 1e-5f) << "a standing soldier stands straight up";
  EXPECT_NEAR(std::fabs(body().orientation[7]), 0.0f, 1e-5f);
}

struct DeathCase {
  const char* name;
  Held stance_keys;  // held for a few ticks before the death
  Vec3 hit_direction;
  uint8_t hit_kind;
  bool in_vehicle;
  const char* lower;  // empty: the lower channel keeps its state
  const char* upper;
};

TEST_F(SoldierMotion, DeathNames) {
  // A hit whose normal points the way he faces came from behind.
  const std::vector<DeathCase> cases = {
      {"crouching, hit in the chest", {{anim::INPUT_CROUCH, 1}}, {0, 0, -1}, HIT_BODY, false, "Lb_DieChestCrouch",
       "UB_DieChestCrouch"},
      {"crouching, hit in the back", {{anim::INPUT_CROUCH, 1}}, {0, 0, 1}, HIT_BODY, false, "Lb_DieBackCrouch",
       "UB_DieBackCrouch"},
      {"crouching, no hit recorded", {{anim::INPUT_CROUCH, 1}}, {0, 0, 1}, HIT_NONE, false, "Lb_DieChestCrouch",
       "UB_DieChestCrouch"},
      {"lying", {{anim::INPUT_LIE, 1}}, {0, 0, 1}, HIT_BODY, false, "Lb_DieLie", "UB_DieLie"},
      {"head shot whatever the side", {}, {0, 0, 1}, HIT_HEAD, false, "Lb_DieHead", "UB_DieHead"},
      {"seated", {}, {0, 0, 1}, HIT_HEAD, true, "Lb_Stand", "Ub_DieInVehicle"},
  };
  for (const DeathCase& c : cases) {
    start();
    for (int t = 0; t < 3; ++t) tick(c.stance_keys);
    const Vec3 ahead = facing();
    soldier().last_hit_direction = ahead * c.hit_direction.z;
    soldier().last_hit_kind = c.hit_kind;
    anim::death(soldier(), body().orientation, c.in_vehicle);
    EXPECT_TRUE(soldier().dead) << c.name;
    EXPECT_EQ(lower_name(), c.lower) << c.name;
    EXPECT_EQ(upper_name(), c.upper) << c.name;
  }
}

// A soldier as the object factory makes him, never ticked: the death's draw is all this rule reads.
TEST(SoldierDeathDraw, AStandingSoldierDiesByHisSideThreeTimesInFour) {
  const Level& level = gamemaker::demo_level_or_stop();
  Sim sim = Sim::create(level, testing::SOLDIER_DT);
  int by_side = 0;
  int slow = 0;
  for (int i = 0; i < 400; ++i) {
    auto row = spawn_control_object(sim, gamemaker::DEMO_SOLDIER_1, {100, 40, 100}, {0, 0, 0});
    ASSERT_TRUE(row && sim.control_objects[*row].soldier_anim);
    SoldierAnim& s = *sim.control_objects[*row].soldier_anim;
    // Each soldier's channel generator has moved on by a different number of draws.
    for (int d = 0; d < i; ++d) anim::draw(s.lower);
    s.last_hit_direction = {0, 0, 1};
    s.last_hit_kind = HIT_BODY;
    anim::death(s, sim.control_objects[*row].mover.body.orientation, false);
    const std::string name = s.lower.state ? anim::state(*s.machine, *s.lower.state).name : "";
    if (name == "Lb_DieBackStand") ++by_side;
    else if (name == "Lb_DieSlow") ++slow;
    else ADD_FAILURE() << name;
  }
  EXPECT_EQ(by_side + slow, 400);
  EXPECT_NEAR(by_side / 400.0, 0.75, 0.06);
}

TEST_F(SoldierMotion, HitReactions) {
  const Vec3 ahead = facing();
  soldier().last_hit_direction = ahead * -1.0f;
  soldier().last_hit_kind = HIT_BODY;
  anim::hit_reaction(soldier(), body().orientation);
  EXPECT_EQ(upper_name(), "Ub_HitChestStand");
  start();
  for (int t = 0; t < 3; ++t) tick({{anim::INPUT_CROUCH, 1}});
  soldier().last_hit_direction = facing();
  soldier().last_hit_kind = HIT_BODY;
  anim::hit_reaction(soldier(), body().orientation);
  EXPECT_EQ(upper_name(), "Ub_HitBackCrouch");
  start();
  tick({{anim::INPUT_LIE, 1}});
  anim::hit_reaction(soldier(), body().orientation);
  EXPECT_EQ(upper_name(), "Ub_HitLie");
}

TEST_F(SoldierMotion, ResetToStandBelowALadderTopOnlyStandsAndPushesDown) {
  for (int t = 0; t < 3; ++t) tick({{anim::INPUT_CROUCH, 1}});
  const Vec3 at = body().position;
  const Vec3 accel = body().accel;
  anim::reset_to_stand(soldier(), body());
  EXPECT_EQ(body().position, at);
  EXPECT_EQ(body().accel.y - accel.y, -100.0f);
  EXPECT_EQ(lower_name(), "Lb_Stand");
  EXPECT_EQ(upper_name(), "Ub_StandAim");
  EXPECT_EQ(soldier().ladder_across, LADDER_ACROSS_UNSET);
}

TEST_F(SoldierMotion, SwimStartsBelowFortyThreeCentimetresAndEndsAboveThirtyFive) {
  const float water = ground().water_level_m();
  // Set down on the basin's dry shore, facing its middle, he runs in until he swims, swims on, then turns about
  // and swims back until he stands up in the shallows. Each tick's rule reads how deep his body was before it.
  const Vec3 f = facing();
  const float k = 250.0f / std::hypot(f.x, f.z);
  place_at(BASIN_X - f.x * k, BASIN_Z - f.z * k);
  ASSERT_GT(ground_below(), water) << "the shore is dry";
  float depth = 0;
  bool waded = false;
  int ticks = 0;
  for (; ticks < 600 && lower_name() != "Lb_StartSwim"; ++ticks) {
    depth = water - body().position.y;
    waded = waded || depth > 0.3f;
    tick({{anim::INPUT_THROTTLE, 1}});
    if (lower_name() != "Lb_StartSwim") {
      EXPECT_LE(depth, anim::SWIM_START_DEPTH_M) << "wading, " << lower_name();
    }
  }
  ASSERT_EQ(lower_name(), "Lb_StartSwim");
  EXPECT_TRUE(waded) << "he waded before he swam";
  EXPECT_GT(depth, anim::SWIM_START_DEPTH_M) << "deep enough to swim";
  EXPECT_LT(depth, anim::SWIM_START_DEPTH_M + 0.05f);

  // Swimming, his step sets him 0.4 m under the surface, and the tick's motion moves him on from there.
  for (int t = 0; t < 90; ++t) {
    tick({{anim::INPUT_THROTTLE, 1}});
    if (lower_name() != "Lb_Swim") continue;
    EXPECT_NEAR(water - body().position.y, anim::SWIM_FLOAT_M - body().velocity.y * testing::SOLDIER_DT, 5e-3f)
        << "swimming floats 0.4 m under";
  }
  EXPECT_EQ(lower_name(), "Lb_Swim");

  // Back towards the shore: he swims while his body is 0.35 m under or deeper, and stands up above that.
  bool still_deep = false;
  for (ticks = 0; ticks < 900 && lower_name() != "Lb_EndSwim"; ++ticks) {
    depth = water - body().position.y;
    tick({{anim::INPUT_THROTTLE, -1}});
    if (lower_name() != "Lb_EndSwim") {
      EXPECT_GE(depth, anim::SWIM_END_DEPTH_M) << "still deep enough";
      still_deep = still_deep || depth < 0.38f;
    }
  }
  ASSERT_EQ(lower_name(), "Lb_EndSwim");
  EXPECT_LT(depth, anim::SWIM_END_DEPTH_M) << "shallow again";
  EXPECT_TRUE(still_deep) << "he swam on between 0.38 and 0.35 m";
}

TEST_F(SoldierMotion, TheSoldierStepWalksOnlyWithInputAndWritesTheGroundHeight) {
  EXPECT_NEAR(soldier().ground_height, body().position.y - ground_below(), 0.01f);
  EXPECT_GT(soldier().ground_height, 0.5f) << "his body stands this high over his feet";

  for (int t = 0; t < 7; ++t) tick({{anim::INPUT_THROTTLE, 1}});
  EXPECT_EQ(soldier().walk_forward, 127);
  EXPECT_EQ(touch().walk_velocity_last, Vec3{}) << "handed on to the grip of this tick, which took it";
  EXPECT_NEAR(length(walked()), 6.0f * soldier().speed_factor, 1e-4f);
}

// A soldier whose player has sent no keys yet runs no lower body: dropped from high up, he never spreads out for
// a parachute, which only the lower body starts.
TEST_F(SoldierMotion, WithoutInputTheLowerBodyDoesNotRun) {
  join();
  ASSERT_FALSE(soldier().controlled) << "no keys were written";
  place_at(body().position.x, body().position.z, 30, false);
  bool fast_and_high = false;
  for (int t = 0; t < 150; ++t) {
    fast_and_high = fast_and_high || (body().velocity.y < anim::PARACHUTE_FALL_SPEED &&
                                      body().position.y - ground_below() > anim::PARACHUTE_FALL_HEIGHT_M);
    sim::tick(*sim_);
    EXPECT_NE(lower_name(), "Lb_ParachuteFall");
  }
  EXPECT_TRUE(fast_and_high) << "he fell fast from high up";
  EXPECT_TRUE(touch().landed) << "he fell all the way";
}

struct DropCase {
  const char* name;
  float above;  // where his body is let go, over the ground
  bool falls;
};

TEST_F(SoldierMotion, ParachuteFallThresholds) {
  // Let go at rest, he falls; the lower body starts the fall states on the first tick that begins with him faster
  // than 8 m/s down and more than 10 m up, and not before.
  for (const DropCase& c : {DropCase{"fast and high", 20, true}, DropCase{"too low by the time he is fast", 12, false}}) {
    start();
    place_at(body().position.x, body().position.z, c.above, false);
    int too_slow = 0, too_low = 0;
    bool fell = false;
    for (int t = 0; t < 120 && !fell && !(touch().landed && t > 0); ++t) {
      const float vy = body().velocity.y;
      const float height = body().position.y - ground_below();
      tick({});
      fell = lower_name() == "Lb_ParachuteFall";
      const bool due = vy < anim::PARACHUTE_FALL_SPEED && height > anim::PARACHUTE_FALL_HEIGHT_M;
      EXPECT_EQ(fell, due) << c.name << ": tick " << t << " at " << vy << " m/s, " << height << " m up";
      if (fell) {
        EXPECT_EQ(upper_name(), "Ub_ParachuteFall") << c.name;
      }
      too_slow += !fell && height > anim::PARACHUTE_FALL_HEIGHT_M ? 1 : 0;
      too_low += !fell && vy < anim::PARACHUTE_FALL_SPEED ? 1 : 0;
    }
    EXPECT_EQ(fell, c.falls) << c.name;
    EXPECT_GT(too_slow, 0) << c.name << ": high up but too slow";
    if (!c.falls) {
      EXPECT_GT(too_low, 0) << c.name << ": fast but too low";
      continue;
    }
    // In the fall, the first tick that begins slower than 2 m/s lands him: the ground stops him.
    for (int t = 0; t < 200 && lower_name() == "Lb_ParachuteFall"; ++t) {
      const float vy = body().velocity.y;
      tick({});
      EXPECT_EQ(lower_name() == "Lb_ParachuteHitGround", std::fabs(vy) < anim::PARACHUTE_LAND_SPEED) << vy;
    }
    EXPECT_EQ(lower_name(), "Lb_ParachuteHitGround");
  }
}

TEST_F(SoldierMotion, AnOpenParachuteDragsUntilTheLanding) {
  const float closed = soldier().normal_drag;
  place_at(body().position.x, body().position.z, 60, false);
  for (int t = 0; t < 60 && lower_name() != "Lb_ParachuteFall"; ++t) tick({});
  ASSERT_EQ(lower_name(), "Lb_ParachuteFall");
  // The ninth item key opens the parachute of a falling soldier.
  tick({{22, 1}});
  EXPECT_EQ(lower_name(), "Lb_ParachuteOpen");
  EXPECT_TRUE(soldier().kit_factor_zero) << "the kit factor is forced to 0 while the parachute is open";
  tick({});
  EXPECT_EQ(body().drag, soldier().parachute_drag);
  EXPECT_FALSE(soldier().pending_drag) << "a drag request is taken once";
  int t = 0;
  for (; t < 900 && soldier().kit_factor_zero; ++t) tick({});
  EXPECT_FALSE(soldier().kit_factor_zero) << "landed";
  EXPECT_LT(std::fabs(body().velocity.y), anim::PARACHUTE_LAND_SPEED);
  tick({});
  EXPECT_EQ(body().drag, closed);
  EXPECT_EQ(lower_name(), "Lb_ParachuteHitGround");
}

TEST(TurnAboutVertical, TurnsEveryAxisAndKeepsHeights) {
  Mat3 m = rotation_from_angles(0, 20, 0);
  const Mat3 start = m;
  anim::turn_about_vertical(m, 90);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(m[3 * i], start[3 * i + 2], 1e-6f);
    EXPECT_NEAR(m[3 * i + 1], start[3 * i + 1], 0.0f);
    EXPECT_NEAR(m[3 * i + 2], -start[3 * i], 1e-6f);
  }
}

}  // namespace
}  // namespace sim
