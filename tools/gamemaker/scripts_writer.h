// The game's .con scripts for the synthetic game: the mods' init chains, the base game's start-up scripts, the
// object scripts of the vehicles, weapons and static objects, and one level with a script per game mode.
// Paths are as a real install spells them, letter case included; every text is plain ASCII.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "gamemaker/game_folder.h"

namespace gamemaker {

// The mod over the base mod (DEMO_MOD, "bf1942"): its name and its folder's spelling under Mods/.
inline constexpr std::string_view DEMO_CHILD_MOD = "demo_mod";
inline constexpr std::string_view DEMO_CHILD_MOD_FOLDER = "Demo_Mod";
inline constexpr std::string_view DEMO_LEVEL = "Demo_Island";

// How many object families the object scripts define. Each vehicle makes 11 object templates and 2 geometry
// templates, each hand weapon 2 object templates, each static object 1 object and 1 geometry template.
struct ObjectScriptCounts {
  uint32_t vehicles = 6;
  uint32_t weapons = 4;
  uint32_t statics = 8;
};

// Adds the base mod's scripts to its layout: its init.con; the game's own start-up scripts in
// bf1942/game.rfa; the animation states in animations.rfa; the vehicle and hand weapon scripts in objects.rfa,
// one of them changed by the patch archive objects_001.rfa; the static object scripts loose below
// Archives/Objects/; and the scripts of the level DEMO_LEVEL in bf1942/levels/Demo_Island.rfa, with a script per
// game mode (conquest and objective mode in the level folder, capture the flag under GameTypes/).
void add_base_scripts(ModLayout& base, const ObjectScriptCounts& counts);

// The child mod's layout: an init.con naming itself and the base mod, and, loose below Archives/, one object
// script that replaces the base mod's and one that adds an object.
void add_child_mod(ModLayout& child);

// Writes only the scripts: the base mod and the child mod below the game folder `root`.
base::IoResult<void> write_demo_scripts(const std::filesystem::path& root, const ObjectScriptCounts& counts);

}  // namespace gamemaker
