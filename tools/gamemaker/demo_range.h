// The demo level's range behind the northern hill, out of sight and reach of the bases, the village and the
// walking course: an armoured car whose turret carries the gunner's sight and launchers fired by "c_PIAltFire", an
// ammunition crate that hands out twelve rounds of the trial kit's own type once, and that kit (side 1's fifth).
#pragma once

#include <cstdint>
#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"

namespace gamemaker {

// The armoured car: driver (seat 0, no weapon), gunner in the turret (seat 1: the cannon on "c_PIFire", a smoke
// pot thrower of no speed and a grenade launcher of 120 m/s on "c_PIAltFire", the sight on the turret's ring,
// which the gunner's "c_PIMouseLookX" turns) and a rear gunner (seat 2: only a flare pot of no speed on
// "c_PIAltFire").
inline constexpr std::string_view DEMO_ARMOURED_CAR = "Puma";
inline constexpr std::string_view DEMO_ARMOURED_CAR_SIGHT = "Puma_Sight";
inline constexpr std::string_view DEMO_ARMOURED_CAR_RING = "Puma_TurretRing";
inline constexpr float DEMO_LAUNCHER_SPEED = 120;  // the grenade launcher's "velocity"

// The trial kit: one carbine of three magazines of 30 rounds, of an ammunition type only the range's crate hands
// out, with an "itemindex" of -3 as some mods write for items outside the selection keys.
inline constexpr std::string_view DEMO_TRIAL_KIT = "Trial_Kit";
inline constexpr std::string_view DEMO_TRIAL_CARBINE = "Trial_Carbine";
inline constexpr uint64_t DEMO_TRIAL_KIT_INDEX = 4;  // "game.setKit 1 4"
inline constexpr int32_t DEMO_TRIAL_AMMO_TYPE = 7;
inline constexpr int32_t DEMO_TRIAL_MAG_ROUNDS = 30;
inline constexpr int32_t DEMO_TRIAL_CRATE_ROUNDS = 12;  // the crate's pool, which never regrows

// Where the range lies: north of the hill at (600, 1440), whose top (60 m) stands between it and the plain south
// of the hill; the car's spawner makes it at the round start, the crate stands beside it.
inline constexpr std::string_view DEMO_TRIAL_CRATE = "Trial_Ammo_Crate";
inline constexpr double DEMO_RANGE_X_M = 600;
inline constexpr double DEMO_RANGE_Z_M = 1760;
inline constexpr double DEMO_RANGE_CRATE_X_M = 614;

// Adds the car's, the crate's and the kit's object scripts to the base mod's objects.rfa, the range's placements
// to the level's static objects and the kit to its conquest kits.
void add_demo_range(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
