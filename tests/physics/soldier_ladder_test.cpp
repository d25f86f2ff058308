// Ladders and active kit parts in the soldier's lower-body step. On the demo level's ladder a joined player's
// soldier, his keys written as the server writes a client's, runs whole ticks: the contact pass hands his step the
// ladder he touches (frame, extent, material), and his body moves by the physics step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gamemaker/demo_ladder.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/soldier_anims.h"
#include "physics/anim/soldier_motion.h"
#include "physics/physics.h"
#include "sim/create/kit_parts.h"
#include "sim/sim.h"
#include "sim/spawn.h"
#include "support/object_level.h"
#include "support/soldier_demo.h"

namespace sim {
namespace {

constexpr float DT = 1.0f / 30.0f;
using testing::Held;

// The demo ladder's face (it looks west into the cottage's wall) and its middle across; 1 m wide, its climbers
// hang within 0.1 m of the middle.
constexpr float LADDER_X = 834.9f;
constexpr float LADDER_Z = 597.5f;

class SoldierLadder : public testing::SoldierOnDemoGround {
 protected:
  // He stands 4 m west of the ladder.
  void SetUp() override {
    start();
    place_at(LADDER_X - 4, LADDER_Z);
  }
  float foot() { return ground().height_normal(LADDER_X - 0.48f, LADDER_Z).height_m; }
  float top() { return ground().height_normal(LADDER_X, LADDER_Z).height_m + gamemaker::DEMO_LADDER_TOP_M; }
  bool climbing() { return (anim::lower_flags(soldier()) & anim::ASM_CLIMBING) != 0; }
  // Walks east into the ladder until he is on it.
  void mount() {
    ASSERT_TRUE(walk_to({LADDER_X + 10, 0, LADDER_Z}, 0, 300, [&] { return soldier().on_ladder != 0; }));
  }
};

TEST_F(SoldierLadder, NotPushingOrNotFacingItStaysOff) {
  ASSERT_TRUE(walk_to({LADDER_X + 10, 0, LADDER_Z}, 0, 300, [&] { return touch().ladder_touch; }))
      << "he walks up to the ladder";
  for (int t = 0; t < 5; ++t) {
    tick({});
    EXPECT_EQ(soldier().on_ladder, 0u) << "no forward push";
  }
  ASSERT_TRUE(touch().ladder_touch) << "still touching it";
  EXPECT_NE(lower_name(), "Lb_ClimbLadder1");

  // Walking north along the wall, close enough to brush the ladder, he pushes forward without facing it.
  place_at(LADDER_X - 0.35f, LADDER_Z - 4);
  bool brushed = false;
  ASSERT_TRUE(walk_to({LADDER_X - 0.35f, 0, LADDER_Z + 6}, 0, 300, [&] {
    brushed = brushed || touch().ladder_touch;
    EXPECT_EQ(soldier().on_ladder, 0u) << "facing along the wall";
    return body().position.z > LADDER_Z + 2;
  }));
  EXPECT_TRUE(brushed) << "he touched the ladder on his way";
}

TEST_F(SoldierLadder, MountsClimbsUpAndStepsOffAtTheTop) {
  mount();
  EXPECT_EQ(lower_name(), "Lb_ClimbLadder1");
  ASSERT_NE(soldier().ladder_across, LADDER_ACROSS_UNSET) << "the place across is fixed on the first climbing tick";
  EXPECT_LE(std::fabs(soldier().ladder_across), 0.1f + 1e-6f) << "within the sides less 0.4 m";
  EXPECT_EQ(body().gravity_scale, 0.0f);
  const float fixed = soldier().ladder_across;
  for (int t = 0; t < 3; ++t) tick({{anim::INPUT_THROTTLE, 1}});
  EXPECT_NEAR(body().position.x, LADDER_X - 0.48f, 1e-3f) << "he is drawn to hang 0.48 m off the face";
  EXPECT_NEAR(body().position.z, LADDER_Z - fixed, 1e-3f) << "at the fixed place across";

  const float across = body().position.z;
  float last = body().position.y;
  int ticks = 0;
  while (soldier().on_ladder != 0 && ticks < 300) {
    tick({{anim::INPUT_THROTTLE, 1}, {anim::INPUT_YAW, 1}});
    if (soldier().on_ladder != 0) {
      EXPECT_GE(body().position.y, last - 1e-4f) << "climbing up, tick " << ticks;
      EXPECT_NEAR(body().position.z, across, 1e-4f) << "sideways pushes do not move him across";
      last = body().position.y;
    }
    ++ticks;
  }
  EXPECT_LT(ticks, 300);
  EXPECT_GT(last, top() - 0.8f - 0.2f - 1.0f) << "left in the top zone";
  EXPECT_EQ(soldier().on_ladder, 0u);
  EXPECT_FALSE(climbing()) << lower_name();
  for (int t = 0; t < 10; ++t) tick({});
  EXPECT_GT(body().position.y, top() - gamemaker::DEMO_LADDER_TOP_M + 4.0f) << "stepped off onto the roof";
  EXPECT_EQ(soldier().ladder_across, LADDER_ACROSS_UNSET);
}

TEST_F(SoldierLadder, LookingDownClimbsDownAndStopsAtTheFoot) {
  mount();
  // Climb a little, then hold still: releasing the throttle keeps him in place.
  for (int t = 0; t < 20; ++t) tick({{anim::INPUT_THROTTLE, 1}});
  for (int t = 0; t < 15; ++t) tick({});
  const float held = body().position.y;
  tick({});
  EXPECT_NEAR(body().position.y, held, 1e-3f) << "no throttle, no climbing";
  ASSERT_GT(held, foot() + 1.6f + 0.3f) << "well up the ladder";
  // Looking down (look units below 0) turns the push into a climb down, which stops at the foot.
  for (int t = 0; t < 10; ++t) tick({{anim::INPUT_LOOK_Y, 1}});
  ASSERT_LT(soldier().look_pitch, 0.0f);
  ASSERT_NE(soldier().on_ladder, 0u);
  float last = body().position.y;
  int ticks = 0;
  while (soldier().on_ladder != 0 && ticks < 300) {
    tick({{anim::INPUT_THROTTLE, 1}});
    if (soldier().on_ladder != 0) {
      EXPECT_LE(body().position.y, last + 1e-4f) << "climbing down, tick " << ticks;
      last = body().position.y;
    }
    ++ticks;
  }
  EXPECT_EQ(soldier().on_ladder, 0u);
  EXPECT_LT(last, foot() + 1.6f + 0.3f) << "stopped at the bottom zone";
  EXPECT_FALSE(climbing()) << lower_name();
}

// The demo's only ladder is 1 m wide, so a ladder narrower than the climber's 0.8 m margin is handed to the lower
// body as the contact pass would leave it: a 0.6 m ladder north of a soldier made by the object factory.
TEST(NarrowLadder, TakesTheUpperBoundOfItsCrossedRange) {
  const Level& level = gamemaker::demo_level_or_stop();
  Sim sim = Sim::create(level, DT);
  const float ground = level.world.height_normal(100, 100).height_m;
  auto row = spawn_control_object(sim, gamemaker::DEMO_SOLDIER_1, {100, ground + 1, 100.3f}, {0, 0, 0});
  ASSERT_TRUE(row);
  ControlObject& o = sim.control_objects[*row];
  SoldierAnim& s = *o.soldier_anim;
  ContactAccumulator* contact = nullptr;
  for (MoverPart& p : o.mover.parts) {
    if (p.soldier_body) contact = &p.contact;
  }
  ASSERT_NE(contact, nullptr);
  LadderFrame ladder;
  ladder.origin = {100, ground + 4.6f, 101};
  ladder.min = {-0.3f, -4.6f, 0};
  ladder.max = {0.3f, 0, 0.1f};
  s.inputs.assign(INPUT_SLOTS, 0.0f);
  s.inputs[anim::INPUT_THROTTLE] = 1;
  s.input_mask = uint64_t{1} << anim::INPUT_THROTTLE;
  s.controlled = true;
  contact->ladder_touch = true;
  contact->ladder = ladder;
  contact->ladder_material = 194;
  contact->landed = true;
  contact->normal = {0, 1, 0};
  anim::lower_body(s, o.mover.body, *contact, level.world, DT);
  physics::settle_mover(o.mover, DT);
  // The range [min.x + 0.4, max.x - 0.4] is [0.1, -0.1]; the lower bound is applied first, then the upper, so
  // the climber hangs at -0.1 (a library clamp with crossed bounds has no defined answer).
  ASSERT_EQ(s.on_ladder, 1u);
  EXPECT_EQ(s.ladder_across, ladder.max.x - 0.4f);
  EXPECT_NEAR(o.mover.body.position.x, 100 - 0.1f, 1e-4f);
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
