// The demo level's supplies: a tent with a supply depot that an object spawner near the village puts up at every
// round start, as levels put up their medic tents and ammunition crates.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_SUPPLY_TENT = "Supply_Tent";
inline constexpr double DEMO_SUPPLY_X_M = 1010;  // the tent's spawner stands by the village's control point
inline constexpr double DEMO_SUPPLY_Z_M = 1010;
inline constexpr double DEMO_SUPPLY_DEPOT_Z_M = 2;  // the depot in the tent's frame, in front of it

// Adds the tent's object script to the base mod's objects.rfa and its spawner to the conquest scripts of the
// level's archive.
void add_demo_supplies(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
