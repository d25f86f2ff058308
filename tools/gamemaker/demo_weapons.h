// The demo game's hand weapons and kits beyond the assault kit, and the Spitfire's wing guns: a scoped rifle firing
// tracers with hand deviation, a pistol that fires once per press, a grenade thrown harder the longer it is held,
// the medic's and engineer's packs, explosive packs with their detonator, mines, and binoculars that call a strike.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "gamemaker/demo_projectiles.h"
#include "gamemaker/game_folder.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_RIFLE = "K98_Scoped";          // tracers with hand deviation, item 3
inline constexpr std::string_view DEMO_RIFLE_TRACER = "K98_Tracer";
inline constexpr std::string_view DEMO_SMG = "MP40";                   // the assault kits' guns, item 3
inline constexpr std::string_view DEMO_US_SMG = "Thompson";
inline constexpr std::string_view DEMO_PISTOL = "Walther";             // fires once per press, item 2
inline constexpr std::string_view DEMO_GRENADE = "StickGrenade";       // a charge weapon, item 4
inline constexpr std::string_view DEMO_MEDPACK = "Medpack";            // "magtype" 1, item 5
inline constexpr std::string_view DEMO_REPAIRPACK = "RepairPack";      // "magtype" 1, item 5
inline constexpr std::string_view DEMO_EXPPACK = "ExpPack";            // item 6
inline constexpr std::string_view DEMO_DETONATOR = "Detonator";        // item 11
inline constexpr std::string_view DEMO_MINE = "LandMine";              // item 7
inline constexpr std::string_view DEMO_BINOCULARS = "Binoculars";      // a "magtype" 2 strike, item 8
inline constexpr std::string_view DEMO_ARTILLERY_SHELL = "Artillery_Shell";  // the strike's mark: hangs 20 s
inline constexpr std::string_view DEMO_PLANE_GUNS = "Spitfire_Guns";   // four guns, one round per blast

inline constexpr std::string_view DEMO_RAISE_STATES = "animations/Raise_States.inc";  // the MP40's raise states
inline constexpr std::string_view DEMO_RAISE_STAND = "Ub_StandRaiseWeaponMP40";
inline constexpr size_t DEMO_RAISE_STATE_COUNT = 2;  // standing and lying

inline constexpr std::string_view DEMO_KIT_MEDIC = "GermanMedic";      // side 1's second kit
inline constexpr std::string_view DEMO_KIT_SCOUT = "GermanScout";      // side 1's third kit
inline constexpr std::string_view DEMO_KIT_ENGINEER = "GermanEngineer";  // side 1's fourth kit
inline constexpr std::string_view DEMO_KIT_US_ASSAULT = "USAssault";   // side 2's first kit
inline constexpr std::string_view DEMO_KIT_US_MEDIC = "USMedic";       // side 2's second kit
inline constexpr std::string_view DEMO_KIT_US_SCOUT = "USScout";       // side 2's third kit
inline constexpr std::string_view DEMO_KIT_US_RIFLEMAN = "USRifleman"; // side 2's fifth kit
inline constexpr std::string_view DEMO_US_RIFLE = "Springfield";       // the US scout's scoped rifle, item 3
inline constexpr std::string_view DEMO_US_CARBINE = "M1_Carbine";      // the rifleman's, item 3, once per press

// Adds the weapons' and kits' object scripts to the base mod's objects.rfa and the kits to the level's conquest
// settings.
void add_demo_weapons(ModLayout& base, std::string_view level);

}  // namespace gamemaker
