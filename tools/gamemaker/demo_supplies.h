// The demo level's supplies: a tent with a supply depot that an object spawner near the village puts up at every
// round start, as levels put up their medic tents and ammunition crates, and side 1's assault kit with its pack.
#pragma once

#include <cstdint>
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

// Each base keeps an ammunition box and a medic box in front of its depot compound, and a supply truck spawner
// whose truck comes 30 s into the round (its spawner waits at the start), takes its spawner's side and re-arms,
// heals and repairs around it. A carrier lies in the basin from the round start; its two catapults hold a plane
// each on the deck from 40 s on until a pilot flies it. Nothing of these spawns before 30 s.
inline constexpr std::string_view DEMO_AMMO_BOX = "Ammo_Box";
inline constexpr std::string_view DEMO_MEDIC_BOX = "Medic_Box";
inline constexpr std::string_view DEMO_SUPPLY_TRUCK = "Supply_Truck";
inline constexpr std::string_view DEMO_CARRIER = "Demo_Carrier";
inline constexpr double DEMO_TRUCK_DELAY_S = 30;
inline constexpr double DEMO_CARRIER_PLANE_DELAY_S = 40;
struct DemoSupplySite {
  double x_m = 0;
  double z_m = 0;
  uint32_t team = 0;
};
inline constexpr DemoSupplySite DEMO_SUPPLY_SITES[] = {{280, 330, 1}, {1720, 1670, 2}};
inline constexpr double DEMO_CARRIER_X_M = 1280;  // the basin's deepest part
inline constexpr double DEMO_CARRIER_Z_M = 560;

// Adds the tent's and the kit's object scripts to the base mod's objects.rfa and the tent's spawner to the conquest scripts of the
// level's archive.
void add_demo_supplies(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
