// A second name for a level of a mod: every file of the level's archive copied under the new name, its paths and
// the level's name inside its scripts renamed, so that the same island loads as a level of another family.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_COPY_LEVEL = "GC_Demo_Island";  // the demo island as a "gc_" level
inline constexpr std::string_view DEMO_BERLIN_LEVEL = "berlin";         // the demo island under a tuned level's name

// Adds the archive "bf1942/levels/<copy>.rfa": the files of "bf1942/levels/<level>.rfa" with "<level>" replaced by
// "<copy>" in their names and, for scripts (.con, .inc), in their text. Nothing when the level has no archive.
void add_level_copy(ModLayout& mod, std::string_view level, std::string_view copy);

}  // namespace gamemaker
