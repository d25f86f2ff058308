// The demo level's game-mode scripts: control points with area values and spawn groups, the spawn point manager's
// groups, placed spawn points, kits, skins and ticket rates for conquest; flag bases with their flags for capture
// the flag; registered objective spawners (a target to destroy, a timer, a composite) for objective mode. Written
// as the game's level scripts are: Windows line ends, mixed case, a stray spelling the game accepts.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"

namespace gamemaker {

// Spawn group ids of the demo level: each base's own group and the village's, which changes side.
inline constexpr int64_t DEMO_GROUP_BASE1 = 1;
inline constexpr int64_t DEMO_GROUP_BASE2 = 2;
inline constexpr int64_t DEMO_GROUP_VILLAGE = 3;
inline constexpr int64_t DEMO_GROUP_DEPOT = 4;  // the spawn points the depot compounds carry

// Adds the mode scripts to the level's archive and runs them from the level's own scripts (which must exist).
void add_level_modes(ModLayout& base, std::string_view level);

}  // namespace gamemaker
