// Vehicles the side's squads ride from their base: per side a spawner of a three-seat car 29 m from the base's
// spawn point, and for side 2 a dive bomber spawner on dry ground 124 m from its spawn point, mirroring side 1's
// at base 1, so that each side has a car near a spawn and a plane on land within 300 m of one.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"

namespace gamemaker {

inline constexpr double DEMO_BASE1_CAR_X_M = 195;
inline constexpr double DEMO_BASE1_CAR_Z_M = 215;
inline constexpr double DEMO_BASE2_CAR_X_M = 1805;
inline constexpr double DEMO_BASE2_CAR_Z_M = 1785;
inline constexpr double DEMO_BASE2_PLANE_X_M = 1670;
inline constexpr double DEMO_BASE2_PLANE_Z_M = 1840;

// Adds the three spawners to the level's conquest scripts.
void add_level_squad_rides(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
