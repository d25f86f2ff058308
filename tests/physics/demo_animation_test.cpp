// The demo game's animation machine end to end: its scripts in the animations archive, read once into the level
// when the first soldier template is read, the states that copyState and copyState2 derive, the missing and the
// damaged animation, the soldiers' two channels, the bones' rest offsets in the standing and running animations,
// the seated hit skeleton, and bone hits on a spawned soldier.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "game/entry/entry.h"
#include "gamemaker/animation_states.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/soldier_anims.h"
#include "physics/anim/channel.h"
#include "physics/soldier_animation.h"
#include "sim/create/soldiers.h"
#include "sim/create/tree_transform.h"
#include "sim/frames.h"
#include "sim/sim.h"
#include "sim/spawn.h"
#include "support/demo_game_suite.h"
#include "vfs/vfs.h"

namespace {

using DemoAnimation = sim::testing::DemoGameSuite;

const anim::AnimState& at(const anim::AnimationStateMachine& m, std::string_view name) {
  auto s = anim::find_state(m, name);
  if (!s) ADD_FAILURE() << "no state " << name;
  return anim::state(m, s.value_or(anim::StateIndex(0)));
}

TEST_F(DemoAnimation, TheMachineIsReadOnceAndSharedByEverySoldier) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  auto first = create::build_soldier(*level, gamemaker::DEMO_SOLDIER_1);
  auto second = create::build_soldier(*level, gamemaker::DEMO_SOLDIER_2);
  ASSERT_TRUE(first && second);
  const auto& machine = first->soldier_anim->machine;
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine, second->soldier_anim->machine);
  EXPECT_EQ(machine, anim::state_machines(*level));
  const anim::AnimationStateMachine& m = *machine;
  EXPECT_EQ(m.states.size(), gamemaker::DEMO_ANIMATION_STATE_COUNT);
  EXPECT_EQ(m.refused_commands, 0u);

  // The written states and their files, third and first person.
  const auto& stand = at(m, "lb_stand");
  ASSERT_EQ(stand.animations.size(), 2u);
  EXPECT_EQ(stand.animations[1].file, gamemaker::DEMO_ANIM_1P_IDLE);
  EXPECT_EQ(stand.sound_trigger, 1);
  ASSERT_EQ(stand.transitions.size(), 4u);
  EXPECT_EQ(stand.transitions[1].conditions[0].min, -999999.0f);  // "3 -1 -0.5": the input by its number
  EXPECT_EQ(stand.idles.size(), 2u);
  // Derived by copyState: crouching with both files renamed; by copyState2: lying without its missing 1p file.
  const auto& crouch = at(m, "Lb_Crouch");
  ASSERT_EQ(crouch.animations.size(), 2u);
  EXPECT_EQ(crouch.animations[0].file, "Animations/3P/Crouch_Idle.baf");
  EXPECT_EQ(crouch.animations[0].speed, 0.8f);
  EXPECT_EQ(crouch.flags, anim::ASM_CROUCHING);
  EXPECT_EQ(crouch.transitions[0].target, "Lb_CrouchRun");
  const auto& lie = at(m, "Lb_Lie");
  ASSERT_EQ(lie.animations.size(), 1u);
  EXPECT_EQ(lie.flags, anim::ASM_LYING | anim::ASM_LOCK_FREE_LOOK);
  const auto& run1p = at(m, "Lb_Stand1pRun");
  ASSERT_EQ(run1p.animations.size(), 2u);
  EXPECT_EQ(run1p.animations[0].file, "");  // the placeholder before the first-person file
  EXPECT_EQ(run1p.animations[1].file, "Animations/3P/1p_Run_Forward.baf");
  EXPECT_EQ(at(m, "Ub_CrouchFire").transition_when_done, "Ub_CrouchAim");
  // The missing and the damaged file leave their states without an animation.
  EXPECT_TRUE(at(m, "Lb_StandScratch").animations.empty());
  EXPECT_TRUE(at(m, "Lb_StandYawn").animations.empty());
  EXPECT_FALSE(anim::find_state(m, "Lb_Old"));  // the editor's backup is no script

  // Each soldier's channels start on the standing states.
  EXPECT_EQ(first->soldier_anim->lower.state, anim::find_state(m, "Lb_Stand"));
  EXPECT_EQ(first->soldier_anim->lower.pose, anim::find_state(m, "Lb_Stand"));
  EXPECT_EQ(first->soldier_anim->upper.state, anim::find_state(m, "Ub_StandAim"));
}

TEST_F(DemoAnimation, TheChannelsFollowTheSoldiersInputs) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  auto soldier = create::build_soldier(*level, gamemaker::DEMO_SOLDIER_1);
  ASSERT_TRUE(soldier);
  sim::SoldierAnim& a = *soldier->soldier_anim;
  const anim::AnimationStateMachine& m = *a.machine;
  std::vector<float> inputs(sim::INPUT_SLOTS, 0.0f);
  inputs[29] = 1;  // c_PICrouch
  const std::array<float, 3> speeds = anim::evaluate_transitions(a.lower, m, {.values = inputs, .mask = 1u << 29});
  EXPECT_EQ(anim::state(m, *a.lower.state).name, "Lb_Crouch");
  EXPECT_EQ(speeds, (std::array<float, 3>{1, 1, 1}));
  anim::advance(a.lower, m, 1.0f / 30, "");
  EXPECT_EQ(a.lower.loop_mode, anim::LoopMode::Looping);
  inputs[29] = 0;
  anim::evaluate_transitions(a.lower, m, {.values = inputs, .mask = 1u << 29});
  EXPECT_EQ(anim::state(m, *a.lower.state).name, "Lb_Stand");
  // The fire key takes the upper body into its play-once fire state, which goes back when done.
  inputs[8] = 1;
  anim::evaluate_transitions(a.upper, m, {.values = inputs, .mask = 1u << 8});
  EXPECT_EQ(anim::state(m, *a.upper.state).name, "Ub_StandFire");
  for (int t = 0; t < 20; ++t) anim::advance(a.upper, m, 1.0f / 30, "");
  EXPECT_EQ(anim::state(m, *a.upper.state).name, "Ub_StandAim");
}

TEST_F(DemoAnimation, ASegmentAtHeadHeightHitsTheHead) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  sim::Sim s = sim::Sim::create(*level, 1.0 / 30);
  auto row = sim::spawn_control_object(s, gamemaker::DEMO_SOLDIER_1, {100, 40, 100}, {90, 0, 0});
  ASSERT_TRUE(row);
  const sim::ControlObject& soldier = s.control_objects[*row];
  const auto& skeleton = *soldier.soldier_anim->skeleton;
  // The head's joint stands 1.67 m above the root, which the character height sets 0.85 m below the body.
  const float head = 40 + 1.67f - 0.85f;
  for (sim::Vec3 delta : {sim::Vec3{20, 0, 0}, sim::Vec3{0, 0, 20}}) {
    const sim::Vec3 start = sim::Vec3{100, head - 0.03f, 100} - delta * 0.5f;
    const auto hits = skeleton::soldier_segment_hit(soldier, start, delta);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].kind, sim::HitKind::Bone);
    EXPECT_EQ(hits[0].bone_flag, 1);
    EXPECT_EQ(skeleton.file->bones[hits[0].bone].name, "Bip01 Head");
    EXPECT_EQ(hits[0].material, 1u);
    EXPECT_NEAR(hits[0].point.y, head, 1e-4f);
  }
  // Over his head, nothing.
  EXPECT_TRUE(skeleton::soldier_segment_hit(soldier, {90, head + 0.5f, 100}, {20, 0, 0}).empty());
}

TEST_F(DemoAnimation, TheStandingAndRunningAnimationsKeepTheBonesRestOffsets) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  auto soldier = create::build_soldier(*level, gamemaker::DEMO_SOLDIER_1);
  ASSERT_TRUE(soldier && soldier->soldier_anim->skeleton);
  const sim::Skeleton& rest = *soldier->soldier_anim->skeleton;
  const auto bone = [&](std::string_view name) { return static_cast<size_t>(*rest.file->bone_index(name)); };
  const auto joint = [](const sim::Skeleton& s, size_t i) { return sim::Vec3{s.world[i][12], s.world[i][13], s.world[i][14]}; };
  const auto length = [&](const sim::Skeleton& s, size_t a, size_t b) {
    const sim::Vec3 d = joint(s, b) - joint(s, a);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  };
  for (std::string_view path : {gamemaker::DEMO_ANIM_IDLE, gamemaker::DEMO_ANIM_RUN}) {
    auto bytes = vfs::read(level->vfs, path);
    ASSERT_TRUE(bytes) << path;
    auto animation = anim::read_baf(*bytes);
    ASSERT_TRUE(animation) << path;
    for (float phase : {0.0f, 0.3f, 0.8f}) {
      sim::Skeleton s = rest;
      skeleton::pose(s, *animation, phase, 1.0f, true);
      skeleton::compose(s, {}, 0);
      // Turned, not pulled apart: every bone stays as long as at rest (the pelvis bobs by up to 4 mm in a run).
      for (auto [from, to] : {std::pair{"Bip01 Neck", "Bip01 Head"}, std::pair{"Bip01 L Thigh", "Bip01 L Calf"},
                              std::pair{"Bip01 R Calf", "Bip01 R Foot"}, std::pair{"Bip01 Pelvis", "Bip01 Spine"}}) {
        EXPECT_NEAR(length(s, bone(from), bone(to)), length(rest, bone(from), bone(to)), 1e-4f)
            << path << " " << phase << " " << to;
      }
      EXPECT_NEAR(joint(s, bone("Bip01 Head")).y, joint(rest, bone("Bip01 Head")).y, 5e-3f) << path << " " << phase;
    }
  }
}

TEST_F(DemoAnimation, ASeatPosesTheHitSkeleton) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  sim::Sim s = sim::Sim::create(*level, 1.0 / 30);
  auto soldier = sim::spawn_control_object(s, gamemaker::DEMO_SOLDIER_1, {100, 40, 100}, {0, 0, 0});
  auto tank = sim::spawn_control_object(s, gamemaker::DEMO_TANK, {110, 40, 100}, {0, 0, 0});
  ASSERT_TRUE(soldier && tank);
  const auto standing = s.control_objects[*soldier].soldier_anim->skeleton->world;
  const auto& seats = s.control_objects[*tank].seats;
  size_t half_body = seats.size();
  for (size_t k = 0; k < seats.size(); ++k) {
    if (seats[k].animation && seats[k].animation->half_body) half_body = k;
  }
  ASSERT_LT(half_body, seats.size());
  entry::enter_seat(s, *soldier, *tank, half_body);
  const auto& seated = s.control_objects[*soldier].soldier_anim->skeleton;
  ASSERT_TRUE(seated);
  const auto pelvis = *seated->file->bone_index("Bip01 Pelvis");
  const auto foot = *seated->file->bone_index("Bip01 L Foot");
  // The legs are folded into the pelvis; the root stays where it stood.
  EXPECT_EQ(seated->world[foot], seated->world[pelvis]);
  EXPECT_EQ(seated->world[0], standing[0]);
  EXPECT_NE(seated->world[foot], standing[foot]);
}

TEST_F(DemoAnimation, ASoldierOnFootBlocksARestrictedExitWithHisBones) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  sim::Sim s = sim::Sim::create(*level, 1.0 / 30);
  auto tank = sim::spawn_control_object(s, gamemaker::DEMO_TANK, {110, 40, 100}, {0, 0, 0});
  ASSERT_TRUE(tank);
  const sim::ControlObject& v = s.control_objects[*tank];
  size_t k = v.seats.size();
  for (size_t i = 0; i < v.seats.size(); ++i) {
    if (v.seats[i].restricted_exit) k = i;
  }
  ASSERT_LT(k, v.seats.size());
  const sim::SeatTemplate seat = v.seats[k];
  const sim::Vec3 probe{seat.exit_location.x, seat.exit_location.y + 0.5f, seat.exit_location.z};
  EXPECT_TRUE(entry::exit_clear(s, *tank, seat, probe));
  // A soldier whose head stands on the middle of the exit's test segment.
  const sim::BodyState& body = v.mover.body;
  const sim::Vec3 w = body.position + sim::multiply(body.orientation, seat.restricted_exit->position);
  const sim::Vec3 e = body.position + sim::multiply(body.orientation, create::point_in(*seat.restricted_exit, probe));
  const sim::Vec3 middle = (w + e) * 0.5f;
  auto soldier = sim::spawn_control_object(s, gamemaker::DEMO_SOLDIER_2,
                                           {middle.x, middle.y - (1.67f - 0.85f) + 0.03f, middle.z}, {0, 0, 0});
  ASSERT_TRUE(soldier);
  EXPECT_FALSE(entry::exit_clear(s, *tank, seat, probe));
  // Two metres aside he is no longer in the way.
  s.control_objects[*soldier].mover.body.position.y += 2;
  EXPECT_TRUE(entry::exit_clear(s, *tank, seat, probe));
}

}  // namespace
