// Ladders and active kit parts in the soldier's lower-body step. The ladder contact arrives on the body part's
// contact record as the contact pass leaves it (frame, extent, material); the body moves by the physics step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gamemaker/demo_level.h"
#include "gamemaker/soldier_anims.h"
#include "object_level.h"
#include "sim/anim/soldier_motion.h"
#include "sim/create/kit_parts.h"
#include "sim/physics.h"
#include "sim/sim.h"
#include "sim/spawn.h"

namespace sim {
namespace {

constexpr float DT = 1.0f / 30.0f;
using Held = std::vector<std::pair<uint64_t, float>>;

class SoldierLadder : public ::testing::Test {
 protected:
  // A ladder 4.6 m high against a wall north of the soldier: its origin at its top, its z axis into the wall.
  void SetUp() override {
    const Level& level = gamemaker::demo_level_or_stop();
    sim_ = std::make_unique<Sim>(Sim::create(level, DT));
    ground_ = level.world.height_normal(100, 100).height_m;
    auto row = spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_1, {100, ground_ + 1, 100.3f}, {0, 0, 0});
    ASSERT_TRUE(row);
    row_ = *row;
    ladder_.origin = {100, ground_ + 4.6f, 101};
    ladder_.min = {-0.5f, -4.6f, 0};
    ladder_.max = {0.5f, 0, 0.1f};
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
  float up() { return base::dot(body().position - ladder_.origin, ladder_.axes[1]); }

  // One tick: the ladder touched (or not), the lower body, then the body moves.
  void step(const Held& held, bool touching) {
    SoldierAnim& s = soldier();
    s.inputs.assign(INPUT_SLOTS, 0.0f);
    s.input_mask = 0;
    for (auto [i, v] : held) {
      s.inputs[i] = v;
      s.input_mask |= uint64_t{1} << i;
    }
    s.controlled = true;
    if (touching) {
      contact().ladder_touch = true;
      contact().ladder = ladder_;
      contact().ladder_material = 194;
    }
    contact().landed = true;
    contact().normal = {0, 1, 0};
    anim::lower_body(s, body(), contact(), sim_->level.world, DT);
    physics::settle_mover(object().mover, DT);
  }

  std::unique_ptr<Sim> sim_;
  ObjectRow row_{0};
  float ground_ = 0;
  LadderFrame ladder_;
};

TEST_F(SoldierLadder, NotPushingOrNotFacingItStaysOff) {
  step({}, true);
  EXPECT_EQ(soldier().on_ladder, 0u) << "no forward push";
  anim::turn_about_vertical(body().orientation, 90);
  step({{anim::INPUT_THROTTLE, 1}}, true);
  EXPECT_EQ(soldier().on_ladder, 0u) << "facing along the wall";
  EXPECT_NE(lower_name(), "Lb_ClimbLadder1");
}

TEST_F(SoldierLadder, MountsClimbsUpAndStepsOffAtTheTop) {
  step({{anim::INPUT_THROTTLE, 1}}, true);
  ASSERT_EQ(soldier().on_ladder, 1u);
  EXPECT_EQ(lower_name(), "Lb_ClimbLadder1");
  EXPECT_NEAR(body().position.z, 101 - 0.48f, 0.05f) << "hanging 0.48 m off the face";
  EXPECT_EQ(soldier().ladder_across, 0.0f) << "the place across is fixed on the first climbing tick";
  EXPECT_EQ(body().gravity_scale, 0.0f);

  const float start = up();
  float last = start;
  int ticks = 0;
  while (soldier().on_ladder != 0 && ticks < 300) {
    step({{anim::INPUT_THROTTLE, 1}, {anim::INPUT_YAW, 1}}, false);
    if (soldier().on_ladder != 0) {
      EXPECT_GE(up(), last - 1e-4f) << "climbing up, tick " << ticks;
      EXPECT_EQ(body().position.x, 100.0f) << "sideways pushes do not move him across";
      last = up();
    }
    ++ticks;
  }
  EXPECT_LT(ticks, 300);
  EXPECT_GT(last, -0.8f - 0.2f) << "left in the top zone";
  EXPECT_EQ(soldier().on_ladder, 0u);
  EXPECT_EQ(anim::lower_flags(soldier()) & anim::ASM_CLIMBING, 0u) << lower_name();
  EXPECT_GT(body().position.y, ladder_.origin.y + 0.5f) << "stepped off onto the top";
  EXPECT_EQ(soldier().ladder_across, LADDER_ACROSS_UNSET);
}

TEST_F(SoldierLadder, ANarrowLadderTakesTheUpperBoundOfItsCrossedRange) {
  // 0.6 m wide: the range [min.x + 0.4, max.x - 0.4] is [0.1, -0.1]; the lower bound is applied first, then the
  // upper, so the climber hangs at -0.1 (a library clamp with crossed bounds has no defined answer).
  ladder_.min.x = -0.3f;
  ladder_.max.x = 0.3f;
  step({{anim::INPUT_THROTTLE, 1}}, true);
  ASSERT_EQ(soldier().on_ladder, 1u);
  EXPECT_EQ(soldier().ladder_across, ladder_.max.x - 0.4f);
  EXPECT_NEAR(body().position.x, 100 - 0.1f, 1e-4f);
}

TEST_F(SoldierLadder, LookingDownClimbsDownAndStopsAtTheFoot) {
  step({{anim::INPUT_THROTTLE, 1}}, true);
  ASSERT_EQ(soldier().on_ladder, 1u);
  // Climb a little, then hold still: releasing the throttle keeps him in place.
  for (int t = 0; t < 20; ++t) step({{anim::INPUT_THROTTLE, 1}}, false);
  for (int t = 0; t < 15; ++t) step({}, false);
  const float held = up();
  step({}, false);
  EXPECT_NEAR(up(), held, 1e-3f) << "no throttle, no climbing";
  // Looking down (look units below 0) turns the push into a climb down, which stops at the foot.
  for (int t = 0; t < 10; ++t) step({{anim::INPUT_LOOK_Y, 1}}, false);
  ASSERT_LT(soldier().look_pitch, 0.0f);
  int ticks = 0;
  while (soldier().on_ladder != 0 && ticks < 300) {
    step({{anim::INPUT_THROTTLE, 1}}, false);
    ++ticks;
  }
  EXPECT_EQ(soldier().on_ladder, 0u);
  EXPECT_LT(up(), ladder_.min.y + 1.6f + 0.3f) << "stopped at the bottom zone";
  EXPECT_EQ(anim::lower_flags(soldier()) & anim::ASM_CLIMBING, 0u) << lower_name();
}

// One kit part's ticks as a table: the inputs held, the lower state's flags, whether kit parts are enabled, and the
// state and heat after the tick.
struct KitCase {
  const char* name;
  const char* part;
  Held held;
  uint32_t flags;
  bool enabled;
  int ticks;
  KitPartMode state;
  float heat;
};

TEST(KitPartStep, Rules) {
  testing::ObjectLevel o(
      "ObjectTemplate.create ActiveKitPart Jet\r\n"
      "ObjectTemplate.setTrigger c_PIAltFire\r\n"
      "ObjectTemplate.setActivater c_PIAction\r\n"
      "ObjectTemplate.addToPossitiveMask c_asmIsCrouching\r\n"
      "ObjectTemplate.activeHeatIncrement 3\r\n"
      "ObjectTemplate.passiveHeatIncrement 0.3\r\n"
      "ObjectTemplate.coolingFactor 1.5\r\n"
      "ObjectTemplate.burstFrequency 10\r\n"
      "ObjectTemplate.create ActiveKitPart Idle\r\n"
      "ObjectTemplate.passiveHeatIncrement 3\r\n");
  const float active = 3.0f / 30, passive = 0.3f / 30, cool = 1.5f / 30;
  const std::vector<KitCase> cases = {
      {"default trigger: passive, gathering passive heat", "Idle", {{23, 1}}, 32, true, 1, KitPartMode::Passive, 0.1f},
      {"trigger held while crouching", "Jet", {{23, 1}}, 32, true, 1, KitPartMode::Active,
       std::max(0.0f, active - cool)},
      {"trigger held standing: the positive mask fails", "Jet", {{23, 1}}, 0, true, 1, KitPartMode::Off, 0},
      {"refused by a roof overhead", "Jet", {{23, 1}}, 32, false, 1, KitPartMode::Passive,
       std::max(0.0f, passive - cool)},
      {"activater switches it off", "Jet", {{23, 1}, {9, 1}}, 32, true, 1, KitPartMode::SwitchedOff,
       std::max(0.0f, active - cool)},
      {"no trigger", "Jet", {}, 32, true, 1, KitPartMode::Passive, 0},
  };
  for (const KitCase& c : cases) {
    auto t = create::read_active_kit_part(o.level().registry, c.part);
    ASSERT_TRUE(t) << c.name;
    KitItem item{.part = std::make_shared<const ActiveKitPartTemplate>(*t)};
    SoldierAnim s;
    s.inputs.assign(INPUT_SLOTS, 0.0f);
    for (auto [i, v] : c.held) {
      s.inputs[i] = v;
      s.input_mask |= uint64_t{1} << i;
    }
    float heat = 0;
    for (int k = 0; k < c.ticks; ++k) heat = anim::kit_part_step(item, s, c.flags, c.enabled);
    EXPECT_EQ(item.state, c.state) << c.name;
    EXPECT_NEAR(heat, c.heat, 1e-5f) << c.name;
    EXPECT_EQ(item.granted, c.state == KitPartMode::Active || (c.enabled && c.state == KitPartMode::SwitchedOff))
        << c.name;
  }
}

TEST(KitPartStep, HotPartTurnsOffUntilCooledAndBurstsWait) {
  testing::ObjectLevel o(
      "ObjectTemplate.create ActiveKitPart Jet\r\n"
      "ObjectTemplate.setTrigger c_PIAltFire\r\n"
      "ObjectTemplate.activeHeatIncrement 15\r\n"
      "ObjectTemplate.coolingFactor 3\r\n"
      "ObjectTemplate.burstFrequency 10\r\n");
  auto t = create::read_active_kit_part(o.level().registry, "Jet");
  ASSERT_TRUE(t);
  KitItem item{.part = std::make_shared<const ActiveKitPartTemplate>(*t)};
  SoldierAnim s;
  s.inputs.assign(INPUT_SLOTS, 0.0f);
  s.inputs[23] = 1;
  s.input_mask = uint64_t{1} << 23;
  anim::kit_part_step(item, s, 0, true);
  EXPECT_EQ(item.state, KitPartMode::Active);
  EXPECT_NEAR(item.timer, 0.1f - 0.0333f, 1e-6f) << "the burst interval, less one tick";
  anim::kit_part_step(item, s, 0, true);
  EXPECT_EQ(item.state, KitPartMode::Passive) << "the next burst waits for its timer";
  int ticks = 0;
  while (item.state != KitPartMode::Off && ticks < 100) {
    anim::kit_part_step(item, s, 0, true);
    ++ticks;
  }
  ASSERT_EQ(item.state, KitPartMode::Off) << "heat reached 1";
  while (item.heat >= 1) {
    anim::kit_part_step(item, s, 0, true);
    EXPECT_NE(item.state, KitPartMode::Active);
  }
  // Cooled below 1 it fires again once its burst timer has run out: the timer falls by 0.0333 a tick, a hair
  // less than a tick, so a burst of 0.1 s takes four ticks.
  int waited = 0;
  while (item.state != KitPartMode::Active && waited < 3) {
    anim::kit_part_step(item, s, 0, true);
    ++waited;
  }
  EXPECT_EQ(item.state, KitPartMode::Active) << "cooled below 1, it fires again";
}

}  // namespace
}  // namespace sim
