// The demo game's four playable vehicles, written as the game's own vehicle scripts are: a jeep with a driver
// and a passenger, a tank whose turret carries the gun and the commander, a patrol boat with a radar, and a
// fighter plane. Each is a tree of object templates below a PlayerControlObject, with its seats, entry points,
// exits, level-of-detail objects and armour; the meshes the geometry templates name are the mesh writer's.
#pragma once

#include <array>
#include <string_view>

#include "gamemaker/game_folder.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_JEEP = "Willys";
inline constexpr std::string_view DEMO_TANK = "PanzerIV";
inline constexpr std::string_view DEMO_BOAT = "PTBoat";
inline constexpr std::string_view DEMO_PLANE = "Spitfire";
inline constexpr std::array<std::string_view, 4> DEMO_VEHICLES = {DEMO_JEEP, DEMO_TANK, DEMO_BOAT, DEMO_PLANE};

// Adds the four vehicles' object scripts to the mod's objects.rfa, one folder per vehicle.
void add_demo_vehicles(ModLayout& mod);

}  // namespace gamemaker
