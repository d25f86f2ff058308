// The weapon parts of the soldier's lower body (fire suppression, recoil) and the upper body's explosion fling and
// pose refresh, on a demo soldier armed with the demo kit's gun by the spawn's arming call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gamemaker/demo_level.h"
#include "gamemaker/demo_supplies.h"
#include "gamemaker/soldier_anims.h"
#include "sim/anim/soldier_motion.h"
#include "sim/sim.h"
#include "sim/soldier/weapons.h"
#include "sim/spawn.h"

namespace sim {
namespace {

constexpr float DT = 1.0f / 30.0f;
using Held = std::vector<std::pair<uint64_t, float>>;

// A soldier like the one in the motion tests, but armed, so that the fire and recoil paths of the
// lower body have a weapon to read.
class SoldierUpper : public ::testing::Test {
 protected:
  void SetUp() override {
    const Level& level = gamemaker::demo_level_or_stop();
    sim_ = std::make_unique<Sim>(Sim::create(level, DT));
    auto row = spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_1, {100, 40, 100}, {0, 0, 0});
    ASSERT_TRUE(row);
    row_ = *row;
    // Arms him with the demo kit's firearms; the tests dereference active_weapon without a further
    // check, so SetUp stops if there is none.
    ASSERT_TRUE(soldier::update(*sim_, row_, soldier::kit_firearms(level, gamemaker::DEMO_KIT), std::nullopt));
    ASSERT_TRUE(soldier().active_weapon);
    soldier().clock = 100;
    // With the clock at 100 this puts the last blast 200 seconds back, far outside the time in
    // which it can fling him.
    soldier().blast_time = -100;
  }

  ControlObject& object() { return sim_->control_objects[row_]; }
  SoldierAnim& soldier() { return *object().soldier_anim; }
  BodyState& body() { return object().mover.body; }
  ContactAccumulator& contact() {
    for (MoverPart& p : object().mover.parts) {
      if (p.soldier_body) return p.contact;
    }
    return object().mover.parts.front().contact;
  }
  std::string lower_name() {
    const SoldierAnim& s = soldier();
    return s.lower.state ? anim::state(*s.machine, *s.lower.state).name : "";
  }
  // Sets the ground contact along with the keys, since these tests call the lower body directly
  // and it clears the landing on each run.
  void hold(const Held& held) {
    SoldierAnim& s = soldier();
    s.inputs.assign(INPUT_SLOTS, 0.0f);
    s.input_mask = 0;
    for (auto [i, v] : held) {
      s.inputs[i] = v;
      s.input_mask |= uint64_t{1} << i;
    }
    s.controlled = true;
    contact().landed = true;
    contact().normal = {0, 1, 0};
    contact().count = 1;
  }

  std::unique_ptr<Sim> sim_;
  ObjectRow row_{0};
};

TEST(RecoilCurve, ValuesFromTheTopIndexDown) {
  struct Case {
    uint32_t mode, count;
    float value;
  };
  // Counts outside a curve give 0: mode 0 covers 1 to 8 and mode 1 ends at 20. Mode 1 also changes
  // sign on the way down, from −0.01 at 13 to 0.01 at 12.
  const Case cases[] = {{0, 8, -0.2f}, {0, 1, -0.01f}, {0, 0, 0.0f},  {0, 9, 0.0f},     {2, 5, -0.1f},
                        {1, 20, -0.2f}, {1, 7, 0.12f}, {1, 12, 0.01f}, {1, 13, -0.01f}, {1, 21, 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(anim::recoil_value(c.mode, c.count), c.value) << c.mode << ' ' << c.count;
}

TEST_F(SoldierUpper, FireIsHiddenWhileTheWeaponCannotAnswerIt) {
  struct Case {
    const char* name;
    std::function<void(firearms::WeaponState&)> set;
    bool hidden;
  };
  // Each row after the first changes one field of a ready weapon, so the result can be laid to
  // that field. A count of −1 marks an endless magazine and must not be taken for an empty one.
  const std::vector<Case> cases = {
      {"ready", [](firearms::WeaponState&) {}, false},
      {"reloading", [](firearms::WeaponState& w) { w.reload_timer = 0.5f; }, true},
      {"ejecting its clip", [](firearms::WeaponState& w) { w.eject_timer = 0.1f; }, true},
      {"overheated", [](firearms::WeaponState& w) { w.overheat_timer = 1; }, true},
      {"fire still held", [](firearms::WeaponState& w) { w.fire_held = true; }, true},
      {"magazine empty", [](firearms::WeaponState& w) { w.magazines[0] = 0; }, true},
      {"magazine endless", [](firearms::WeaponState& w) { w.magazines[0] = -1; }, false},
  };
  // A copy of the untouched weapon, put back before each case so that changes do not add up.
  const firearms::WeaponState fresh = *soldier().active_weapon;
  for (const Case& c : cases) {
    *soldier().active_weapon = fresh;
    c.set(*soldier().active_weapon);
    EXPECT_EQ(anim::fire_suppressed(*soldier().active_weapon), c.hidden) << c.name;
    // Fire is pressed in all cases; only the view's copy of the inputs shows whether the lower
    // body hid it.
    hold({{anim::INPUT_FIRE, 1}});
    anim::lower_body(soldier(), body(), contact(), sim_->level.world, DT);
    EXPECT_EQ(soldier().view_inputs[anim::INPUT_FIRE], c.hidden ? 0.0f : 1.0f) << c.name;
  }
}

TEST_F(SoldierUpper, RecoilTurnsTheViewAlongTheCurveAndCountsDown) {
  soldier().recoil_mode = 0;
  // Eight is the top index of the short curve, and one tick uses it up and leaves 7.
  soldier().recoil_count = 8;
  soldier().recoil_pitch = 10;
  soldier().recoil_yaw = 0;
  const float before = soldier().look_pitch;
  hold({});
  anim::lower_body(soldier(), body(), contact(), sim_->level.world, DT);
  EXPECT_EQ(soldier().recoil_count, 7u);
  // look_y = 10 x -0.2 (the short curve's top) x 1 (no hand deviation factor), and the pitch moves by -30 dt look_y.
  EXPECT_NEAR(soldier().look_pitch - before, 2.0f, 1e-4f);
  soldier().recoil_mode = 2;  // no recoil force: the count is left alone
  hold({});
  anim::lower_body(soldier(), body(), contact(), sim_->level.world, DT);
  EXPECT_EQ(soldier().recoil_count, 7u);
}

TEST_F(SoldierUpper, ABlastFlingsHimAlongHisFlightUntilHeTouchesGround) {
  struct Case {
    const char* name;
    Vec3 velocity;
    double since_blast;
    const char* lower;
  };
  // The rows bracket both limits: 7.9 m/s is too slow where about 9.2 is enough, and 0.25 s is too
  // late where 0.1 is not. The sign of z against his facing picks forward or backward.
  const std::vector<Case> cases = {
      {"thrown forward", {0, 2, 9}, 0.1, "Lb_ExplosionForward"},
      {"thrown backward", {0, 2, -9}, 0.1, "Lb_ExplosionBackward"},
      {"too slow", {0, 0, 7.9f}, 0.1, "Lb_Stand"},
      {"too long after the blast", {0, 2, 9}, 0.25, "Lb_Stand"},
  };
  for (const Case& c : cases) {
    SetUp();
    soldier().blast_time = soldier().clock - c.since_blast;
    body().velocity = c.velocity;
    // He must be off the ground, because a touch is what ends the fling.
    contact().touching = false;
    anim::upper_body(soldier(), body(), contact(), sim_->level.world, DT);
    EXPECT_EQ(lower_name(), c.lower) << c.name;
  }
  // Touching the ground again ends the fall.
  SetUp();
  soldier().blast_time = soldier().clock - 0.1;
  body().velocity = {0, 2, 9};
  anim::upper_body(soldier(), body(), contact(), sim_->level.world, DT);
  // Makes sure he is in the fall first; otherwise the standing state checked below would prove
  // nothing.
  ASSERT_EQ(lower_name(), "Lb_ExplosionForward");
  body().velocity = {};
  contact().touching = true;
  anim::upper_body(soldier(), body(), contact(), sim_->level.world, DT);
  EXPECT_EQ(lower_name(), "Lb_Stand");
  EXPECT_FALSE(contact().touching) << "the step clears the touch";
}

TEST_F(SoldierUpper, TheSkeletonIsPosedEveryHalfToOneAndAHalfSeconds) {
  ASSERT_TRUE(soldier().skeleton);
  std::vector<int> refreshes;
  // A refresh draws its next delay from this generator, so a changed value tells that one took
  // place.
  uint64_t rng = soldier().pose_rng;
  for (int t = 0; t < 300; ++t) {
    anim::refresh_pose(soldier(), DT);
    if (soldier().pose_rng != rng) {
      refreshes.push_back(t);
      rng = soldier().pose_rng;
      EXPECT_GE(soldier().pose_timer, 0.5f);
      EXPECT_LT(soldier().pose_timer, 1.47f);
    }
  }
  // Three hundred ticks are ten seconds; even with the longest gap of 45 ticks, refreshes at 0,
  // 45, 90 and so on up to 270 make seven.
  ASSERT_GE(refreshes.size(), 6u);
  EXPECT_EQ(refreshes[0], 0) << "a fresh soldier is posed at once";
  for (size_t i = 1; i < refreshes.size(); ++i) {
    EXPECT_GE(refreshes[i] - refreshes[i - 1], 15) << "not more often than every 0.5 s";
    // A delay just under 1.47 s is about 44.1 ticks, which rounds up to 45 whole ones.
    EXPECT_LE(refreshes[i] - refreshes[i - 1], 45);
  }
}

}  // namespace
}  // namespace sim
