// The weapon parts of the soldier's lower body (fire suppression, recoil) and the upper body's explosion fling and
// pose refresh. Fire and recoil: a joined player's soldier with the kit he asked for, his keys written as the
// server writes a client's, through whole ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gamemaker/demo_level.h"
#include "gamemaker/demo_supplies.h"
#include "gamemaker/soldier_anims.h"
#include "physics/anim/soldier_motion.h"
#include "sim/sim.h"
#include "sim/spawn.h"
#include "support/soldier_demo.h"
#include "weapons/soldier/firing.h"
#include "weapons/soldier/weapons.h"

namespace sim {
namespace {

constexpr float DT = 1.0f / 30.0f;
using testing::Held;

// Side one's demo kits: the assault kit carries the MP40 (automatic, no recoil force), the medic's kit the
// Walther (one shot a press, recoil without going back), the scout's kit the scoped K98 (recoil going back).
constexpr uint64_t ASSAULT = 0;
constexpr uint64_t MEDIC = 1;
constexpr uint64_t SCOUT = 2;
constexpr uint64_t RELOAD_KEY = 24;  // c_PIReload

class SoldierFire : public testing::SoldierOnDemoGround {
 protected:
  firearms::WeaponState& weapon() { return *soldier().active_weapon; }
};

// A soldier armed with the demo kit's gun by the spawn's arming call, never ticked, for the upper body's own rules.
class SoldierUpper : public ::testing::Test {
 protected:
  void SetUp() override {
    const Level& level = gamemaker::demo_level_or_stop();
    sim_ = std::make_unique<Sim>(Sim::create(level, DT));
    auto row = spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_1, {100, 40, 100}, {0, 0, 0});
    ASSERT_TRUE(row);
    row_ = *row;
    ASSERT_TRUE(soldier::update(*sim_, row_, soldier::kit_firearms(level, gamemaker::DEMO_KIT), std::nullopt));
    ASSERT_TRUE(soldier().active_weapon);
    soldier().clock = 100;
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

  std::unique_ptr<Sim> sim_;
  ObjectRow row_{0};
};

TEST(RecoilCurve, ValuesFromTheTopIndexDown) {
  struct Case {
    uint32_t mode, count;
    float value;
  };
  const Case cases[] = {{0, 8, -0.2f}, {0, 1, -0.01f}, {0, 0, 0.0f},  {0, 9, 0.0f},     {2, 5, -0.1f},
                        {1, 20, -0.2f}, {1, 7, 0.12f}, {1, 12, 0.01f}, {1, 13, -0.01f}, {1, 21, 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(anim::recoil_value(c.mode, c.count), c.value) << c.mode << ' ' << c.count;
}

// Each case brings the held weapon into its state the way the game does where the demo's weapons allow it, then
// holds fire for a tick; the lower body shows the machines the fire key only when the weapon can answer it.
TEST_F(SoldierFire, FireIsHiddenWhileTheWeaponCannotAnswerIt) {
  struct Case {
    const char* name;
    uint64_t kit;
    std::function<void()> reach;
    bool hidden;
  };
  const std::vector<Case> cases = {
      {"ready", ASSAULT, [] {}, false},
      {"reloading", ASSAULT,
       [&] {
         for (int t = 0; t < 3; ++t) tick({{anim::INPUT_FIRE, 1}});
         tick({});
         tick({{RELOAD_KEY, 1}});
         ASSERT_GT(weapon().reload_timer, 0.0f) << "the reload key started a reload";
       },
       true},
      // No hand weapon of the demo has an eject time or overheats: these two states are set as the weapon's own
      // code leaves them.
      {"ejecting its clip", ASSAULT, [&] { weapon().eject_timer = 0.1f; }, true},
      {"overheated", ASSAULT, [&] { weapon().overheat_timer = 1; }, true},
      {"fire still held", MEDIC,
       [&] {
         tick({{anim::INPUT_FIRE, 1}});
         ASSERT_TRUE(weapon().fire_held) << "a one-shot weapon holds its press";
       },
       true},
      // Emptying a magazine by firing starts its reload at once; an empty magazine is set as the reload leaves it
      // when no magazine is left, and an endless one as the binoculars' template gives it.
      {"magazine empty", ASSAULT, [&] { weapon().magazines[0] = 0; }, true},
      {"magazine endless", ASSAULT, [&] { weapon().magazines[0] = -1; }, false},
  };
  for (const Case& c : cases) {
    start(c.kit);
    ASSERT_TRUE(soldier().active_weapon) << c.name;
    c.reach();
    EXPECT_EQ(anim::fire_suppressed(weapon()), c.hidden) << c.name;
    tick({{anim::INPUT_FIRE, 1}});
    EXPECT_EQ(soldier().view_inputs[anim::INPUT_FIRE], c.hidden ? 0.0f : 1.0f) << c.name;
  }
}

// A shot sets the recoil from the weapon's template; from the next tick on the lower body turns the view along the
// recoil curve, one value a tick from the top index down, scaled by the weapon's deviation factor for the stance.
TEST_F(SoldierFire, RecoilTurnsTheViewAlongTheCurveAndCountsDown) {
  struct Case {
    const char* name;
    uint64_t kit;
    uint32_t mode;
    uint32_t ticks;
  };
  for (const Case& c : {Case{"short curve", MEDIC, 0, soldier::RECOIL_TICKS_SHORT},
                        Case{"long curve, going back", SCOUT, 1, soldier::RECOIL_TICKS_LONG}}) {
    start(c.kit);
    ASSERT_EQ(soldier().recoil_count, 0u) << c.name;
    const firearms::FirearmTemplate& t = *weapon().tmpl;
    const float k = t.deviation ? t.deviation->dev_mod[static_cast<size_t>(anim::Stance::Standing)] : 1.0f;
    // The pitch moves by -30 dt look_y (within its limits).
    const auto turned_to = [&](float before, uint32_t count) {
      const float look_y = soldier().recoil_pitch * anim::recoil_value(c.mode, count) * k;
      return std::clamp(before - 30.0f * DT * look_y, -anim::LOOK_PITCH_LIMIT, anim::LOOK_PITCH_LIMIT);
    };
    // The weapon keys come before the lower body, so the shot's own tick plays the curve's top value.
    float before = soldier().look_pitch;
    for (int n = 0; n < 10 && soldier().recoil_count == 0; ++n) {
      before = soldier().look_pitch;
      tick({{anim::INPUT_FIRE, 1}});
    }
    ASSERT_EQ(soldier().recoil_count, c.ticks - 1) << c.name << ": the shot's recoil";
    EXPECT_EQ(soldier().recoil_mode, c.mode) << c.name;
    EXPECT_NEAR(soldier().look_pitch, turned_to(before, c.ticks), 1e-4f) << c.name << ": the shot's tick";
    int turned = soldier().look_pitch != before ? 1 : 0;
    while (soldier().recoil_count > 0) {
      const uint32_t count = soldier().recoil_count;
      before = soldier().look_pitch;
      tick({});
      EXPECT_EQ(soldier().recoil_count, count - 1) << c.name;
      EXPECT_NEAR(soldier().look_pitch, turned_to(before, count), 1e-4f) << c.name << " at " << count;
      turned += soldier().look_pitch != before ? 1 : 0;
    }
    EXPECT_GT(turned, 2) << c.name;
  }
}

// No weapon's shot leaves a recoil count with the mode that has no recoil force (a shot of such a weapon sets no
// recoil at all), so this rule of the lower body is handed its record directly.
TEST_F(SoldierUpper, NoRecoilForceLeavesTheCountAlone) {
  soldier().recoil_mode = 2;
  soldier().recoil_count = 7;
  soldier().recoil_pitch = 10;
  SoldierAnim& s = soldier();
  s.inputs.assign(INPUT_SLOTS, 0.0f);
  s.input_mask = 0;
  s.controlled = true;
  const float before = s.look_pitch;
  anim::lower_body(s, body(), contact(), sim_->level.world, DT);
  EXPECT_EQ(s.recoil_count, 7u);
  EXPECT_EQ(s.look_pitch, before);
}

TEST_F(SoldierUpper, ABlastFlingsHimAlongHisFlightUntilHeTouchesGround) {
  struct Case {
    const char* name;
    Vec3 velocity;
    double since_blast;
    const char* lower;
  };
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
    contact().touching = false;
    anim::upper_body(soldier(), body(), contact(), sim_->level.world, DT);
    EXPECT_EQ(lower_name(), c.lower) << c.name;
  }
  // Touching the ground again ends the fall.
  SetUp();
  soldier().blast_time = soldier().clock - 0.1;
  body().velocity = {0, 2, 9};
  anim::upper_body(soldier(), body(), contact(), sim_->level.world, DT);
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
  ASSERT_GE(refreshes.size(), 6u);
  EXPECT_EQ(refreshes[0], 0) << "a fresh soldier is posed at once";
  for (size_t i = 1; i < refreshes.size(); ++i) {
    EXPECT_GE(refreshes[i] - refreshes[i - 1], 15) << "not more often than every 0.5 s";
    EXPECT_LE(refreshes[i] - refreshes[i - 1], 45);
  }
}

}  // namespace
}  // namespace sim
