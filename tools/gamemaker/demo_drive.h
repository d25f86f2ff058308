// The demo game's data for the bots' vehicles and packs: an engineer kit for side 2 like side 1's, a spawner by
// each base of a worn lorry that starts at half its hit points (work for the engineers), and by the basin's west
// shore a spawner of an amphibious car whose engine drives it on land and water. All stand clear of the walking
// course, the bases' spawns and the village.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_WORN_TRUCK = "Opel_Blitz_Worn";
inline constexpr float DEMO_WORN_TRUCK_HIT_POINTS = 125;  // of 250
inline constexpr std::string_view DEMO_AMPHIBIOUS_CAR = "Amphi_Car";
inline constexpr std::string_view DEMO_SIDE2_ENGINEER = "USEngineer";
// Each lorry stands 45 m from its base's spawn point (210, 190 and 1790, 1810), within an engineer's search for
// work, clear of the base's tanks, car and gun, its driver's door (on its left) toward the spawn and its nose
// toward the middle of the level: a bot driver whose way starts behind his car does not turn it round.
inline constexpr double DEMO_WORN_TRUCK_1_X_M = 242, DEMO_WORN_TRUCK_1_Z_M = 158, DEMO_WORN_TRUCK_1_YAW_DEG = 45;
inline constexpr double DEMO_WORN_TRUCK_2_X_M = 1758, DEMO_WORN_TRUCK_2_Z_M = 1842, DEMO_WORN_TRUCK_2_YAW_DEG = -135;
inline constexpr double DEMO_AMPHIBIOUS_X_M = 1020, DEMO_AMPHIBIOUS_Z_M = 560;

// Adds the templates to the mod's objects and the kit and spawners to the level's conquest scripts.
void add_demo_drive(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
