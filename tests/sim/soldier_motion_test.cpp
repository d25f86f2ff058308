// The soldier's movement on the demo level: a soldier made by the object factory, his control inputs written as
// the input code writes them, and his lower- and upper-body steps run tick by tick as the soldier step runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "gamemaker/demo_level.h"
#include "gamemaker/soldier_anims.h"
#include "sim/anim/soldier_motion.h"
#include "sim/anim/soldier_reactions.h"
#include "sim/geometry.h"
#include "sim/soldier_step.h"
#include "sim/sim.h"
#include "sim/spawn.h"

namespace sim {
namespace {

// The expectations counted in ticks rest on this length: with a full look key the view turns one
// unit a tick, so fourteen ticks give fourteen units.
constexpr float DT = 1.0f / 30.0f;

float length(Vec3 v) { return std::sqrt(base::dot(v, v)); }

// The length must not be zero, or the division gives no usable direction; the callers here pass
// vectors with a y of 1.
Vec3 unit(Vec3 v) { return v * (1.0f / length(v)); }

using Held = std::vector<std::pair<uint64_t, float>>;

// Holds one simulation with one soldier and drives him without a collision step, so the tests
// write his ground contact by hand. Tests that run through a table call SetUp again to begin each
// case with a fresh soldier.
class SoldierMotion : public ::testing::Test {
 protected:
  // Replaces the whole simulation when a test calls it again, so a reference taken from object(),
  // soldier(), body() or touch() before that call is no longer valid. Called that way, a failed
  // ASSERT leaves only SetUp and not the test around it.
  void SetUp() override {
    const Level& level = gamemaker::demo_level_or_stop();
    sim_ = std::make_unique<Sim>(Sim::create(level, DT));
    auto row = spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_1, {100, 40, 100}, {0, 0, 0});
    ASSERT_TRUE(row && sim_->control_objects[*row].soldier_anim);
    row_ = *row;
    // Stands in for what a landing on level ground would leave behind: landed, one contact, and a
    // normal pointing straight up.
    touch().landed = true;
    touch().normal = {0, 1, 0};
    touch().count = 1;
    soldier().clock = 100;  // well after any blast
  }

  // Looked up afresh on each call, because SetUp puts another simulation behind sim_.
  ControlObject& object() { return sim_->control_objects[row_]; }
  SoldierAnim& soldier() { return *object().soldier_anim; }
  BodyState& body() { return object().mover.body; }
  // Finds the contact of the first part marked as the soldier's body, the one the lower and upper
  // body are given.
  ContactAccumulator& touch() {
    for (MoverPart& p : object().mover.parts) {
      if (p.soldier_body) return p.contact;
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so a reference must still be
    // returned; the front part serves for that and the list must not be empty.
    ADD_FAILURE() << "no soldier body part";
    return object().mover.parts.front().contact;
  }
  const world::Ground& ground() { return sim_->level.world; }

  // The inputs of one tick as the input code writes them: every other slot absent.
  void hold(const Held& held) {
    SoldierAnim& s = soldier();
    // Clears the keys of the tick before, so a key lasts only as long as a test keeps passing it.
    s.inputs.assign(INPUT_SLOTS, 0.0f);
    s.input_mask = 0;
    for (auto [i, v] : held) {
      s.inputs[i] = v;
      // The mask tells a slot that was written from one that is absent, even when the written
      // value is 0. The 1 is widened to 64 bits first, since shifting a plain int by a high slot
      // number would be undefined.
      s.input_mask |= uint64_t{1} << i;
    }
    // The soldier step runs the lower body only for a soldier with input; the step test at the end
    // turns this off to show it.
    s.controlled = true;
  }

  // One tick of the soldier standing on flat ground: the lower body, then the upper body.
  Vec3 step(const Held& held) {
    hold(held);
    // Set again before each tick, because the lower body clears the landing once it has read it.
    touch().landed = true;
    touch().count = 1;
    // The lower body runs first, so the upper body works on the stance and walking state of this
    // same tick. The returned vector is the walking velocity.
    const Vec3 v = anim::lower_body(soldier(), body(), touch(), ground(), DT);
    anim::upper_body(soldier(), body(), touch(), ground(), DT);
    return v;
  }

  // Gives an empty string when the channel has no state, so a comparison fails with a readable
  // message instead of reading an absent value.
  std::string lower_name() {
    const SoldierAnim& s = soldier();
    return s.lower.state ? anim::state(*s.machine, *s.lower.state).name : "";
  }

  std::unique_ptr<Sim> sim_;
  // Belongs to the simulation now in sim_; SetUp sets the two together.
  ObjectRow row_{0};
};

// One row of the speed table: keys held for a number of ticks on a fresh soldier, and the speed
// they must end in.
struct SpeedCase {
  const char* name;
  Held held;
  // Seven ticks fill the walking ramp; fewer leave him below his top speed.
  int ticks;
  float speed_factor;
  float speed;  // m/s on the last tick
};

TEST_F(SoldierMotion, WalkingSpeedsByKeysAndRamp) {
  // After six ticks the ramp stands at 120 of 127, and the speed goes with the square of that
  // share: 0.8928 × 6, about 5.357 m/s.
  const float six_ticks = (120.0f / 127.0f) * (120.0f / 127.0f) * 6.0f;
  // The speed factor scales the top speed, so 0.7 × 6 gives 4.2. A key does not scale it: 0.2
  // already runs at the full 6 m/s, while 0.0005 and a non-number count as no key at all.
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
    // A fresh soldier starts with an empty ramp; without this the speed built up in one case would
    // carry into the next.
    SetUp();
    soldier().speed_factor = c.speed_factor;
    Vec3 v{};
    // Only the velocity of the last tick is kept, since the ones before it belong to the rising
    // ramp.
    for (int t = 0; t < c.ticks; ++t) v = step(c.held);
    EXPECT_NEAR(length(v), c.speed, 1e-4f) << c.name;
    EXPECT_EQ(v.y, 0.0f) << c.name;
  }
}

TEST_F(SoldierMotion, TheRampsRiseBySixTicksAndFallByEleven) {
  // The ramp gains 20 a tick and is held at 127, so the seventh step adds only 7.
  std::vector<int32_t> ramp;
  for (int t = 0; t < 7; ++t) {
    step({{anim::INPUT_THROTTLE, 1}});
    ramp.push_back(soldier().walk_forward);
  }
  EXPECT_EQ(ramp, (std::vector<int32_t>{20, 40, 60, 80, 100, 120, 127}));
  EXPECT_EQ(soldier().move_bits, 1);
  int ticks = 0;
  // The bound of 100 ends the loop if the ramp should stay up, so the test then fails on the count
  // instead of hanging.
  while (soldier().walk_forward != 0 && ticks < 100) {
    step({});
    ++ticks;
  }
  // The fall is gentler than the rise: at 20 a tick, 127 would be gone after seven ticks.
  EXPECT_EQ(ticks, 11);
  EXPECT_EQ(soldier().move_bits, 0);
}

TEST_F(SoldierMotion, FreeLookTurnsTheViewUntilItsLimitThenTheBody) {
  // A copy, not a reference, so that it keeps the orientation from before the turning.
  const Mat3 start = body().orientation;
  // A positive look input drives the yaw negative, one unit a tick, and fourteen ticks stay inside
  // the limit.
  for (int t = 0; t < 14; ++t) step({{anim::INPUT_LOOK_X, 1}});
  EXPECT_EQ(body().orientation, start) << "within -14 look units the body holds still";
  EXPECT_NEAR(soldier().look_yaw, -14.0f, 1e-4f);
  for (int t = 0; t < 6; ++t) step({{anim::INPUT_LOOK_X, 1}});
  EXPECT_EQ(soldier().look_yaw, anim::LOOK_YAW_MIN);
  // Six ticks at the limit, each turning the body by turn × s1 × 3 = 3 degrees.
  const Vec3 z{body().orientation[6], body().orientation[7], body().orientation[8]};
  // The third row of the orientation is the body's forward axis; its angle from +z towards +x is
  // the heading, and 57.29578 turns radians into degrees. Six ticks of 3 degrees make 18.
  EXPECT_NEAR(std::atan2(z.x, z.z) * 57.29578f, 18.0f, 1e-3f);

  SetUp();
  // Thirty ticks at one unit each would reach 30, so the yaw must have been stopped at its limit.
  for (int t = 0; t < 30; ++t) step({{anim::INPUT_LOOK_X, -1}});
  EXPECT_EQ(soldier().look_yaw, anim::LOOK_YAW_MAX) << "the other way the limit is 20";
}

TEST_F(SoldierMotion, WalkingFoldsTheFreeLookIntoTheBody) {
  // Ten ticks keep the view inside its limit, so the body has not turned yet and the whole turn
  // measured below comes from the first walking tick.
  for (int t = 0; t < 10; ++t) step({{anim::INPUT_LOOK_X, 1}});
  ASSERT_NEAR(soldier().look_yaw, -10.0f, 1e-4f);
  step({{anim::INPUT_THROTTLE, 1}});
  EXPECT_EQ(soldier().look_yaw, 0.0f);
  const Vec3 z{body().orientation[6], body().orientation[7], body().orientation[8]};
  // The ten units of free look become a body turn at 3 degrees a unit, with the sign reversed: −10
  // gives +30 degrees.
  EXPECT_NEAR(std::atan2(z.x, z.z) * 57.29578f, 30.0f, 1e-3f);
}

TEST_F(SoldierMotion, ViewPitchStopsAtThirtyEightUnitsEitherWay) {
  // Sixty ticks are more than the 38 units need, so the rest must be cut off at the limit. The
  // drift has a limit of its own and reaches it as well.
  for (int t = 0; t < 60; ++t) step({{anim::INPUT_LOOK_Y, 1}});
  EXPECT_EQ(soldier().look_pitch, -anim::LOOK_PITCH_LIMIT);
  EXPECT_EQ(soldier().drift_pitch, -anim::DRIFT_LIMIT);
  // Twice as many ticks, because the pitch now has to cross from −38 to +38, which is 76 units.
  for (int t = 0; t < 120; ++t) step({{anim::INPUT_LOOK_Y, -1}});
  EXPECT_EQ(soldier().look_pitch, anim::LOOK_PITCH_LIMIT);
  // A positive look input drives the pitch towards the negative limit. Had the infinity been
  // clamped instead of ignored, the pitch would have jumped to the other end.
  step({{anim::INPUT_LOOK_Y, std::numeric_limits<float>::infinity()}});
  EXPECT_EQ(soldier().look_pitch, anim::LOOK_PITCH_LIMIT) << "an absurd look input moves nothing";
}

struct JumpCase {
  const char* name;
  bool landed;
  bool crouched;
  float action;
  float lift;  // upward acceleration added
};

TEST_F(SoldierMotion, JumpRules) {
  // On level ground without walking the full lift of 180 is added. The other rows each change one
  // condition, and that alone must bring the lift to 0.
  const std::vector<JumpCase> cases = {
      {"standing on the ground", true, false, 1, 180.0f},
      {"in the air", false, false, 1, 0.0f},
      {"crouching", true, true, 1, 0.0f},
      {"no key", true, false, 0.0f, 0.0f},
  };
  for (const JumpCase& c : cases) {
    SetUp();
    if (c.crouched) {
      // The crouch has to be reached before the jump key is pressed; the assertion below makes
      // sure the case tests what its name says.
      for (int t = 0; t < 3; ++t) step({{anim::INPUT_CROUCH, 1}});
      ASSERT_EQ(anim::stance(anim::lower_flags(soldier())), anim::Stance::Crouching) << c.name;
    }
    // Crouch stays pressed together with the jump key, so that letting go does not start a change
    // of stance in the same tick.
    hold(c.crouched ? Held{{anim::INPUT_ACTION, c.action}, {anim::INPUT_CROUCH, 1}}
                    : Held{{anim::INPUT_ACTION, c.action}});
    // step() is not used here because it would set the landing to true, and the airborne case
    // needs it false.
    touch().landed = c.landed;
    touch().normal = {0, 1, 0};
    touch().count = c.landed ? 1 : 0;
    // The step adds to the acceleration already gathered, so the lift is read as a difference.
    const float before = body().accel.y;
    const Vec3 v = anim::lower_body(soldier(), body(), touch(), ground(), DT);
    EXPECT_NEAR(body().accel.y - before, c.lift, 1e-3f) << c.name;
    EXPECT_EQ(v, (Vec3{0, 0, 0})) << c.name;
    EXPECT_FALSE(touch().landed) << c.name << ": the step clears the landing";
  }
}

TEST_F(SoldierMotion, AJumpUphillLiftsLessThanOneDownhill) {
  // Running along +z over ground that rises ahead (its normal leans back along -z).
  for (int t = 0; t < 7; ++t) step({{anim::INPUT_THROTTLE, 1}});
  // Normalised, this is about (0, 0.894, −0.447).
  const Vec3 slope = unit(Vec3{0, 1, -0.5f});
  hold({{anim::INPUT_THROTTLE, 1}, {anim::INPUT_ACTION, 1}});
  touch().landed = true;
  touch().normal = slope;
  body().accel = {};  // the step adds to what the tick has gathered; read only this jump's share
  anim::lower_body(soldier(), body(), touch(), ground(), DT);
  // Here q is about 0.553, which gives a lift of 0.553 × 0.894 × 180, about 89, against 180 on
  // level ground. With the normal leaning the other way q would be 1.447 and the lift about 233.
  const float q = 1.0f + slope.z;  // 1 + d·n with d the unit direction of the walk (0, 0, 1)
  EXPECT_NEAR(body().accel.y, q * slope.y * 180.0f, 1e-3f);
  // A quarter of the 6 m/s run times 30 is 45, against the direction of the run.
  EXPECT_NEAR(body().accel.z, -6.0f * 0.25f * 30.0f, 1e-3f) << "the run's speed is taken back";
}

TEST_F(SoldierMotion, StanceKeysThroughTheMachine) {
  for (int t = 0; t < 2; ++t) step({{anim::INPUT_CROUCH, 1}});
  EXPECT_EQ(lower_name(), "Lb_Crouch");
  Vec3 v{};
  // Seven ticks fill the walking ramp, so the speed checked is the top one. The state's own speed
  // value scales it, which is why the expectation reads it from the machine.
  for (int t = 0; t < 7; ++t) v = step({{anim::INPUT_CROUCH, 1}, {anim::INPUT_THROTTLE, 1}});
  EXPECT_NEAR(length(v), 2.0f * anim::state(*soldier().machine, *soldier().lower.state).speeds[0], 1e-4f)
      << "crouched the top speed is 2 m/s";
  // Twelve ticks are one more than the walking ramp takes to run out.
  for (int t = 0; t < 12; ++t) step({});
  EXPECT_EQ(lower_name(), "Lb_Stand") << "letting go of the key stands him up";
  step({{anim::INPUT_LIE, 1}});
  EXPECT_EQ(lower_name(), "Lb_Lie");
}

TEST_F(SoldierMotion, UprightOnSlopesAndLyingAlongThem) {
  // Starts him tilted, so that the upright pose checked below has to be brought about by the
  // steps.
  body().orientation = rotation_from_angles(30, 0, 40);
  for (int t = 0; t < 40; ++t) step({});
  // Element 4 is the height part of the body's up axis and element 7 that of its forward axis; 1
  // and 0 mean upright and level.
  EXPECT_NEAR(body().orientation[4], 1.0f, 1e-5f) << "a standing soldier stands straight up";
  EXPECT_NEAR(std::fabs(body().orientation[7]), 0.0f, 1e-5f);

  SetUp();
  step({{anim::INPUT_LIE, 1}});
  ASSERT_EQ(lower_name(), "Lb_Lie");
  // A slope of about 21.8 degrees, rising towards −x.
  const Vec3 n = unit(Vec3{0.4f, 1, 0});
  for (int t = 0; t < 200; ++t) {
    touch().normal = n;
    hold({});
    // Only the upper body runs in this loop, so the alignment with the ground must come from it
    // alone.
    anim::upper_body(soldier(), body(), touch(), ground(), DT);
  }
  const Vec3 up{body().orientation[3], body().orientation[4], body().orientation[5]};
  // Both are unit vectors, so a product of 1 means that the body's up axis has come to lie on the
  // ground normal.
  EXPECT_NEAR(base::dot(up, n), 1.0f, 1e-4f) << "a lying soldier lies along the ground";
}

std::string upper_name(const SoldierAnim& s) {
  return s.upper.state ? anim::state(*s.machine, *s.upper.state).name : "";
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

// A recorded body hit picks chest or back by its direction; with no hit recorded the direction is
// ignored and the chest is taken. A head hit overrides the side, and a vehicle overrides the head
// hit. A body hit on a standing man is left to the next test, because there the outcome is drawn.
TEST_F(SoldierMotion, DeathNames) {
  // The body faces +z: a hit whose normal points along +z came from behind.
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
    SetUp();
    for (int t = 0; t < 3; ++t) step(c.stance_keys);
    // Written after the stance ticks and before the death, which picks its animation from these
    // two values and the stance he is in.
    soldier().last_hit_direction = c.hit_direction;
    soldier().last_hit_kind = c.hit_kind;
    anim::death(soldier(), body().orientation, c.in_vehicle);
    EXPECT_TRUE(soldier().dead) << c.name;
    EXPECT_EQ(lower_name(), c.lower) << c.name;
    EXPECT_EQ(upper_name(soldier()), c.upper) << c.name;
  }
}

TEST_F(SoldierMotion, AStandingSoldierDiesByHisSideThreeTimesInFour) {
  int by_side = 0;
  int slow = 0;
  for (int i = 0; i < 400; ++i) {
    SetUp();
    // Each soldier's channel generator has moved on by a different number of draws.
    for (int d = 0; d < i; ++d) anim::draw(soldier().lower);
    soldier().last_hit_direction = {0, 0, 1};
    soldier().last_hit_kind = HIT_BODY;
    anim::death(soldier(), body().orientation, false);
    const std::string name = lower_name();
    if (name == "Lb_DieBackStand") ++by_side;
    else if (name == "Lb_DieSlow") ++slow;
    else ADD_FAILURE() << name;
  }
  EXPECT_EQ(by_side + slow, 400);
  // The margin of 0.06 allows 276 to 324 of the 400, a little under three standard deviations
  // around the expected 300.
  EXPECT_NEAR(by_side / 400.0, 0.75, 0.06);
}

TEST_F(SoldierMotion, HitReactions) {
  // The body faces +z, so a normal along −z means a hit from the front.
  soldier().last_hit_direction = {0, 0, -1};
  soldier().last_hit_kind = HIT_BODY;
  anim::hit_reaction(soldier(), body().orientation);
  EXPECT_EQ(upper_name(soldier()), "Ub_HitChestStand");
  SetUp();
  for (int t = 0; t < 3; ++t) step({{anim::INPUT_CROUCH, 1}});
  soldier().last_hit_direction = {0, 0, 1};
  soldier().last_hit_kind = HIT_BODY;
  anim::hit_reaction(soldier(), body().orientation);
  EXPECT_EQ(upper_name(soldier()), "Ub_HitBackCrouch");
  SetUp();
  step({{anim::INPUT_LIE, 1}});
  // No hit is written for the lying case, since the expected name carries no side.
  anim::hit_reaction(soldier(), body().orientation);
  EXPECT_EQ(upper_name(soldier()), "Ub_HitLie");
}

TEST_F(SoldierMotion, ResetToStandBelowALadderTopOnlyStandsAndPushesDown) {
  for (int t = 0; t < 3; ++t) step({{anim::INPUT_CROUCH, 1}});
  // Position and acceleration are copied before the call, so the checks below measure only what
  // the reset itself changes.
  const Vec3 at = body().position;
  const Vec3 accel = body().accel;
  anim::reset_to_stand(soldier(), body());
  EXPECT_EQ(body().position, at);
  EXPECT_EQ(body().accel.y - accel.y, -100.0f);
  EXPECT_EQ(lower_name(), "Lb_Stand");
  EXPECT_EQ(upper_name(soldier()), "Ub_StandAim");
  EXPECT_EQ(soldier().ladder_across, LADDER_ACROSS_UNSET);
}

struct SwimCase {
  const char* name;
  bool swimming;  // already in the water
  float depth;    // metres under the surface
  const char* lower;
  float float_depth;  // how deep the body is afterwards
};

TEST_F(SoldierMotion, SwimStartsBelowFortyThreeCentimetresAndEndsAboveThirtyFive) {
  // Kept as a plain number, so it outlives the simulations that SetUp replaces in the loop.
  const float water = ground().water_level_m();
  // Two thresholds keep him from flickering between wading and swimming. At 0.42 m a wading man
  // does not start yet, while at 0.36 m one who already swims goes on.
  const std::vector<SwimCase> cases = {
      {"wading", false, 0.42f, "Lb_Stand", 0.42f},
      {"deep enough to swim", false, 0.44f, "Lb_StartSwim", 0.44f},
      {"swimming floats 0.4 m under", true, 1.5f, "Lb_Swim", 0.4f},
      {"still deep enough", true, 0.36f, "Lb_Swim", 0.4f},
      {"shallow again", true, 0.34f, "Lb_EndSwim", 0.34f},
  };
  for (const SwimCase& c : cases) {
    SetUp();
    if (c.swimming) {
      // A first call one metre down puts him into the swim; the second call below then meets the
      // depth of the case as a swimmer.
      body().position.y = water - 1.0f;
      anim::upper_body(soldier(), body(), touch(), ground(), DT);
      ASSERT_EQ(lower_name(), "Lb_StartSwim") << c.name;
    }
    body().position.y = water - c.depth;
    anim::upper_body(soldier(), body(), touch(), ground(), DT);
    EXPECT_EQ(lower_name(), c.lower) << c.name;
    // A swimmer is brought to 0.4 m within one call, from above or below, while starting and
    // ending a swim leave the depth alone.
    EXPECT_NEAR(water - body().position.y, c.float_depth, 1e-4f) << c.name;
  }
}

TEST_F(SoldierMotion, TheSoldierStepWalksOnlyWithInputAndWritesTheGroundHeight) {
  hold({{anim::INPUT_THROTTLE, 1}});
  soldier().controlled = false;  // keys left over from an earlier tick: not this tick's input
  soldier().pending_drag = 0.25f;
  soldier::tick(object(), DT, ground());
  EXPECT_EQ(soldier().walk_forward, 0) << "without input the lower body does not run";
  EXPECT_EQ(body().drag, 0.25f);
  EXPECT_FALSE(soldier().pending_drag) << "a drag request is taken once";
  // The stored height is his clearance above the terrain: he was spawned at y = 40 over the point
  // (100, 100).
  EXPECT_NEAR(soldier().ground_height, 40.0f - ground().height_normal(100, 100).height_m, 1e-4f);

  // The same seven ticks that fill the ramp in the earlier tests, this time through the whole
  // soldier step.
  for (int t = 0; t < 7; ++t) {
    hold({{anim::INPUT_THROTTLE, 1}});
    soldier::tick(object(), DT, ground());
  }
  EXPECT_EQ(soldier().walk_forward, 127);
  EXPECT_EQ(touch().walk_velocity_last, touch().walk_velocity) << "handed on to the grip of this tick";
  EXPECT_NEAR(length(touch().walk_velocity), 6.0f, 1e-4f);
}

struct FallCase {
  const char* name;
  float vy;
  float height;  // above the ground
  bool falls;
};

TEST_F(SoldierMotion, ParachuteFallThresholds) {
  // Falling needs both conditions. The rows place the speed limit between 7.9 and 9 m/s and the
  // height limit between 9.9 and 11 m.
  const std::vector<FallCase> cases = {
      {"fast and high", -9.0f, 11.0f, true},
      {"too slow", -7.9f, 11.0f, false},
      {"too low", -9.0f, 9.9f, false},
  };
  for (const FallCase& c : cases) {
    SetUp();
    // Heights count from the terrain under the spawn point, not from zero.
    body().position.y = ground().height_normal(100, 100).height_m + c.height;
    body().velocity.y = c.vy;
    hold({});
    soldier::tick(object(), DT, ground());
    EXPECT_EQ(lower_name(), c.falls ? "Lb_ParachuteFall" : "Lb_Stand") << c.name;
    EXPECT_EQ(upper_name(soldier()), c.falls ? "Ub_ParachuteFall" : "Ub_StandAim") << c.name;
  }
  // Slowing below 2 m/s in the fall lands him.
  body().velocity.y = -9.0f;
  body().position.y = ground().height_normal(100, 100).height_m + 20;
  soldier::tick(object(), DT, ground());
  ASSERT_EQ(lower_name(), "Lb_ParachuteFall");
  body().velocity.y = -1.5f;
  soldier::tick(object(), DT, ground());
  EXPECT_EQ(lower_name(), "Lb_ParachuteHitGround");
}

TEST_F(SoldierMotion, AnOpenParachuteDragsUntilTheLanding) {
  // Copied before the parachute opens, to compare with the drag after the landing.
  const float closed = soldier().normal_drag;
  anim::set_parachute(soldier(), true);
  EXPECT_EQ(lower_name(), "Lb_ParachuteOpen");
  // Still faster than the 2 m/s that count as landed, so the parachute stays open for this tick.
  body().velocity.y = -5.0f;
  soldier::tick(object(), DT, ground());
  EXPECT_EQ(body().drag, soldier().parachute_drag);
  EXPECT_TRUE(soldier().kit_factor_zero) << "the kit factor is forced to 0 while the parachute is open";
  // Slower than 2 m/s: the same step lands him, gives back the normal drag and lifts the hold on
  // the kit factor.
  body().velocity.y = -1.0f;
  soldier::tick(object(), DT, ground());
  EXPECT_FALSE(soldier().kit_factor_zero);
  EXPECT_EQ(body().drag, closed);
  EXPECT_EQ(lower_name(), "Lb_ParachuteHitGround");
}

TEST(TurnAboutVertical, TurnsEveryAxisAndKeepsHeights) {
  // A tilted start gives the axes height parts, so the check that heights stay the same has
  // something to compare.
  Mat3 m = rotation_from_angles(0, 20, 0);
  const Mat3 start = m;
  anim::turn_about_vertical(m, 90);
  // A quarter turn maps a row (x, y, z) to (z, y, −x); the forward axis (0, 0, 1), for one,
  // becomes (1, 0, 0). Heights are compared with no tolerance, because the turn must not touch
  // them.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(m[3 * i], start[3 * i + 2], 1e-6f);
    EXPECT_NEAR(m[3 * i + 1], start[3 * i + 1], 0.0f);
    EXPECT_NEAR(m[3 * i + 2], -start[3 * i], 1e-6f);
  }
}

}  // namespace
}  // namespace sim
