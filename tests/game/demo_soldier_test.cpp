// The demo game's soldiers end to end: the level's scripts define them, their skeleton comes out of the
// animations archive through the level's file system, and they enter the Sim like every control object.
#include <gtest/gtest.h>

#include "formats/animation.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/soldier_anims.h"
#include "gamemaker/temp_folder.h"
#include "gamemaker/vfs_demo.h"
#include "sim/create/soldiers.h"
#include "sim/level.h"
#include "sim/spawn.h"

namespace {

// Writes a demo game to a temporary folder, loads its conquest level and checks the soldiers at
// three stages that share that level. Both templates are first built straight from the level, with
// no Sim, and compared with the expected skeleton, armour and body values. The run and idle
// animations are then read through the level's file system and their bone names looked up in the
// first soldier's skeleton. Last, a Sim made from the level spawns the second soldier.
TEST(DemoSoldiers, BuiltWithTheirSkeletonAndEnterTheSim) {
  gamemaker::TempFolder game;
  ASSERT_TRUE(gamemaker::make_demo_game(game.path()));
  auto level = sim::load_level(game.path().string(), gamemaker::DEMO_MOD, gamemaker::DEMO_LEVEL, "conquest",
                               [](std::string_view) { return std::optional<std::string>(); });
  ASSERT_TRUE(level) << level.error().text();

  for (std::string_view name : {gamemaker::DEMO_SOLDIER_1, gamemaker::DEMO_SOLDIER_2}) {
    auto soldier = create::build_soldier(**level, name);
    ASSERT_TRUE(soldier && soldier->soldier_anim) << name;
    const auto& skeleton = soldier->soldier_anim->skeleton;
    ASSERT_TRUE(skeleton) << name;
    EXPECT_EQ(skeleton->file->bones.size(), gamemaker::DEMO_SKELETON_BONES);
    EXPECT_EQ(skeleton->collision_bones.size(), gamemaker::DEMO_SOLDIER_COLLISION_BONES);
    EXPECT_EQ(skeleton->collision_bones[0].bone, gamemaker::DEMO_HEAD_BONE);
    EXPECT_EQ(skeleton->pitch_limits[1].max_deg, 25.0f);
    EXPECT_EQ(skeleton->pitch_limits[1].min_deg, -15.0f);
    EXPECT_EQ(skeleton->character_height, -0.85f);
    ASSERT_TRUE(soldier->armour);
    EXPECT_EQ(soldier->armour->hit_points, 100.0f);
    EXPECT_EQ(soldier->mover.body.mass, 80.0f);
    EXPECT_EQ(soldier->soldier_anim->heal_radius, 6.0f);
  }

  // Every animated bone of the demo animations is a bone of the soldier's skeleton.
  auto soldier = create::build_soldier(**level, gamemaker::DEMO_SOLDIER_1);
  for (std::string_view path : {gamemaker::DEMO_ANIM_RUN, gamemaker::DEMO_ANIM_IDLE}) {
    auto bytes = vfs::read((*level)->vfs, path);
    ASSERT_TRUE(bytes) << path;
    auto animation = anim::read_baf(*bytes);
    ASSERT_TRUE(animation) << path << ": " << animation.error().text();
    for (const auto& bone : animation->bone_names) {
      // A missing bone doesn't end the loop, so one run reports each mismatch with its animation's
      // path.
      EXPECT_TRUE(soldier->soldier_anim->skeleton->file->bone_index(bone)) << path << ": " << bone;
    }
  }

  // The step is 1.0 / 30 because 1 / 30 in integers would be 0.
  sim::Sim s = sim::Sim::create(**level, 1.0 / 30);
  auto row = sim::spawn_control_object(s, gamemaker::DEMO_SOLDIER_2, {100, 40, 100}, {45, 0, 0});
  ASSERT_TRUE(row);
  const sim::ControlObject& placed = s.control_objects[*row];
  // No tick runs between the spawn and this check, so the position must equal the requested one
  // exactly.
  EXPECT_EQ(placed.mover.body.position, (sim::Vec3{100, 40, 100}));
  // The soldiers built earlier came from the level before this Sim existed, so this spawn is
  // expected to get serial 1.
  EXPECT_EQ(placed.serial, 1);
  EXPECT_TRUE(placed.soldier_anim && placed.soldier_anim->skeleton);
}

}  // namespace
