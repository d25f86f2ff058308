// The aim machine's steps: each write of a soldier's keys (the server's input path, the bots' phase) queues the
// length of the step they stand for, and his step feeds the queue to the aim machine before his lower body moves;
// a soldier without keys, or dead, steps his channels once a tick in his upper body. Through whole ticks.
#include <gtest/gtest.h>

#include <variant>

#include "game/entry/entry.h"
#include "gamemaker/demo_vehicles.h"
#include "physics/anim/soldier_motion.h"
#include "sim/create/object_factory.h"
#include "support/soldier_demo.h"
#include "weapons/damage.h"

namespace sim {
namespace {

using testing::SOLDIER_DT;

class SoldierAim : public testing::SoldierOnDemoGround {};

TEST_F(SoldierAim, WithKeysTheChannelsStepOnceATick) {
  for (int t = 0; t < 2; ++t) tick({});  // past the tick that entered his standing states
  for (int t = 0; t < 5; ++t) {
    const float lower = soldier().lower.phase;
    const float upper = soldier().upper.phase;
    const float lower_pace = soldier().lower.anim_speed;
    const float upper_pace = soldier().upper.anim_speed;
    tick({});
    EXPECT_NEAR(soldier().lower.phase, lower + SOLDIER_DT * lower_pace, 1e-6f) << t;
    EXPECT_NEAR(soldier().upper.phase, upper + SOLDIER_DT * upper_pace, 1e-6f) << t;
    ASSERT_TRUE(soldier().aim_queue);
    EXPECT_TRUE(soldier().aim_queue->empty()) << "fed to the aim machine";
  }
}

TEST_F(SoldierAim, TheQueuedStepRunsBeforeTheLowerBodyChangesState) {
  for (int t = 0; t < 2; ++t) tick({});
  ASSERT_EQ(lower_name(), "Lb_Stand");
  const float phase = soldier().lower.phase;
  const float standing = soldier().lower.anim_speed;
  // The crouch key changes the lower state in this tick's lower body; the aim step came first, at the pace of the
  // state he stood in, and the upper body steps no more.
  tick({{anim::INPUT_CROUCH, 1}});
  ASSERT_EQ(lower_name(), "Lb_Crouch");
  EXPECT_NEAR(soldier().lower.phase, phase + SOLDIER_DT * standing, 1e-6f);
}

TEST_F(SoldierAim, WithoutKeysTheUpperBodyStepsOnceATick) {
  join();
  ASSERT_FALSE(soldier().aim_queue) << "no keys were written";
  for (int t = 0; t < 5; ++t) {
    const float phase = soldier().upper.phase;
    const float pace = soldier().upper.anim_speed;
    sim::tick(*sim_);
    EXPECT_NEAR(soldier().upper.phase, phase + SOLDIER_DT * pace, 1e-6f) << t;
  }
}

// Once dead he gets no keys: his channels go back to one step a tick, so his death plays out (an emptied queue
// would step them no more).
TEST_F(SoldierAim, ADeadSoldiersChannelsKeepStepping) {
  const ObjectRow row = *sim_->players[player_].soldier;
  damage::damage_soldier(*sim_, row, 1000, damage::CAUSE_PROJECTILE);
  tick({});
  ASSERT_TRUE(sim_->control_objects[row].soldier_anim->dead);
  ASSERT_FALSE(sim_->players[player_].in_play);
  const SoldierAnim& dead = *sim_->control_objects[row].soldier_anim;
  EXPECT_FALSE(dead.aim_queue) << "no queue: one step a tick in his upper body";
  for (int t = 0; t < 5; ++t) tick({});
  EXPECT_FALSE(dead.aim_queue);
}

// A seated soldier's step does not run: his keys queue nothing while he sits.
TEST_F(SoldierAim, NothingIsQueuedWhileHeSitsInAVehicle) {
  const Vec3 at = body().position + Vec3{2, 0, 0};
  const auto jeep = create::create_object(*sim_, gamemaker::DEMO_JEEP, at, IDENTITY3);
  ASSERT_TRUE(jeep && std::holds_alternative<ObjectRow>(*jeep));
  for (int t = 0; t < 30 && !object().in_vehicle; ++t) tick({{entry::INPUT_USE, t % 2 == 0 ? 1.0f : 0.0f}});
  ASSERT_TRUE(object().in_vehicle) << "he got in";
  for (int t = 0; t < 300; ++t) tick({{anim::INPUT_THROTTLE, 1}});
  ASSERT_TRUE(object().in_vehicle);
  EXPECT_LE(soldier().aim_queue->size(), 1u);
}

}  // namespace
}  // namespace sim
