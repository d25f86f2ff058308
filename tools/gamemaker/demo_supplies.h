// The demo level's supplies: a tent with a supply depot that an object spawner near the village puts up at every
// round start, as levels put up their medic tents and ammunition crates, and side 1's assault kit with its pack.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_SUPPLY_TENT = "Supply_Tent";
inline constexpr double DEMO_SUPPLY_X_M = 1010;  // the tent's spawner stands by the village's control point
inline constexpr double DEMO_SUPPLY_Z_M = 1010;
inline constexpr double DEMO_SUPPLY_DEPOT_Z_M = 2;  // the depot in the tent's frame, in front of it
inline constexpr std::string_view DEMO_KIT = "GermanAssault";  // the conquest script's first kit of side 1
inline constexpr std::string_view DEMO_KIT_PART = "Assault_Pack";
inline constexpr float DEMO_KIT_DAMPING = 0.6f;

// Adds the tent's and the kit's object scripts to the base mod's objects.rfa and the tent's spawner to the conquest scripts of the
// level's archive.
void add_demo_supplies(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
