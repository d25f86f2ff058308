// The demo level's additions for whole team-bot matches: a spawn point beside base 1's plane that seats a bot in
// it (a group of its own, so the base's group stays unmarked), the bases' spawn points and kits in capture the
// flag and team deathmatch, and a conquest ticket bleed that ends a 16-bot round within a quarter of an hour.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"

namespace gamemaker {

inline constexpr int64_t DEMO_GROUP_AIRFIELD = 5;        // the spawn group that seats a bot in base 1's plane
inline constexpr double DEMO_AIRFIELD_SPAWN_X_M = 336;   // beside the plane at (330, 160)
inline constexpr double DEMO_AIRFIELD_SPAWN_Z_M = 166;
inline constexpr int DEMO_TICKET_LOSS_PER_MIN = 20;      // either side's bleed while the other holds the map

// Adds the match scripts to the level's archive and runs them from the level's mode scripts (which must exist).
void add_demo_match(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
