// The demo level's fixed anti-aircraft guns: a spawner of the Flak 38 beside each side's base flag, near the side's
// spawn point, where a bot that sees an enemy aircraft can man one.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_AA_GUN = "Flak38";
// 33 m from the base flag at (200, 200) and 18 m from the spawn point at (210, 190).
inline constexpr double DEMO_AA_GUN_1_X_M = 222, DEMO_AA_GUN_1_Z_M = 176;
// 33 m from the base flag at (1800, 1800) and 18 m from the spawn point at (1790, 1810).
inline constexpr double DEMO_AA_GUN_2_X_M = 1778, DEMO_AA_GUN_2_Z_M = 1824;

// Adds the spawner template and its two placements to the level's conquest scripts.
void add_demo_aa_guns(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
