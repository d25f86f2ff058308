// The demo level's additions for whole team-bot matches: the bases' spawn points and kits in capture the flag and
// team deathmatch, and a conquest ticket bleed that ends a 16-bot round within a quarter of an hour.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"

namespace gamemaker {

inline constexpr int DEMO_TICKET_LOSS_PER_MIN = 30;      // either side's bleed while the other holds the map

// Adds the match scripts to the level's archive and runs them from the level's mode scripts (which must exist).
void add_demo_match(ModLayout& base, std::string_view level);

}  // namespace gamemaker
