// The demo game's soldier skeleton and a few of its animations, written into the base mod's animations archive the
// way the game ships them: a biped skeleton of named "Bip01" bones and .baf animations over some of its bones.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"

namespace gamemaker {

// Where the files lie in the archive, spelled as stored.
inline constexpr std::string_view DEMO_SOLDIER_SKELETON = "animations/Skeletons/Soldier_3P.ske";
inline constexpr std::string_view DEMO_ANIM_IDLE = "animations/3P/Stand_Idle.baf";
inline constexpr std::string_view DEMO_ANIM_RUN = "animations/3P/Run_Forward.baf";

// Bones of the demo skeleton; the head is the sixth.
inline constexpr size_t DEMO_SKELETON_BONES = 18;
inline constexpr size_t DEMO_HEAD_BONE = 5;
// Frames and precision of the demo run animation.
inline constexpr uint32_t DEMO_RUN_FRAMES = 24;
inline constexpr uint8_t DEMO_ANIM_PRECISION = 15;

base::Bytes demo_skeleton_bytes();
base::Bytes demo_run_bytes();

// The soldier templates of the two sides, as the players' soldier templates name them.
inline constexpr std::string_view DEMO_SOLDIER_1 = "GermanSoldier";
inline constexpr std::string_view DEMO_SOLDIER_2 = "USSoldier";
// Collision-bone lines each soldier template has that name a bone with a parent (a fourth names the root).
inline constexpr size_t DEMO_SOLDIER_COLLISION_BONES = 4;

// The object script of the demo soldiers: BFSoldier templates naming the skeleton (its path spelled in another
// letter case than stored), with their collision bones, support values and armour.
std::string demo_soldier_script();

// Adds the skeleton and the animations to the base mod's animations.rfa, and the soldiers' script to objects.rfa.
void add_soldier_animations(ModLayout& base);

}  // namespace gamemaker
