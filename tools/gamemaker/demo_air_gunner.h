// The dive bomber's weapons, from a file of their own as mods add a vehicle's guns: the pilot's wing guns of
// 800 m/s on "c_PIFire" and four bombs dropped on "c_PIAltFire" at seat 0; the rear gunner's machine gun of
// 300 m/s on "c_PIFire" and a flare gun on "c_PIAltFire" at seat 1; and a trainer with the same gunner's seat
// whose only gun fires at 25 m/s, which no spawner places (tests make it through the object factory).
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_GUNNER_PLANE = "Stuka";          // seat 1 carries both guns
inline constexpr std::string_view DEMO_SLOW_GUNNER_PLANE = "Stuka_Trainer";
inline constexpr float DEMO_REAR_GUN_SPEED = 300.0f;   // m/s
inline constexpr float DEMO_REAR_FLARE_SPEED = 120.0f;
inline constexpr float DEMO_TRAINER_GUN_SPEED = 25.0f;

void add_demo_air_gunner(ModLayout& mod);

}  // namespace gamemaker
