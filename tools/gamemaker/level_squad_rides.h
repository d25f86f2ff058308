// Vehicles the side's squads ride from their base: per side a spawner of a three-seat car 29 m from the base's
// spawn point (the planes on land within 300 m of a spawn are the airfields').
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"

namespace gamemaker {

inline constexpr double DEMO_BASE1_CAR_X_M = 195;
inline constexpr double DEMO_BASE1_CAR_Z_M = 215;
inline constexpr double DEMO_BASE2_CAR_X_M = 1805;
inline constexpr double DEMO_BASE2_CAR_Z_M = 1785;

// Adds the two spawners to the level's conquest scripts.
void add_level_squad_rides(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
