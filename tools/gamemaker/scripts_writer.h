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

inline constexpr std::string_view DEMO_MOD = "demo_mod";
inline constexpr std::string_view DEMO_MOD_FOLDER = "Demo_Mod";  // the folder's spelling under Mods/
inline constexpr std::string_view DEMO_LEVEL = "Demo_Island";

// One script: its path as the game names it (relative to a mod folder's Archives folder or archive root, for
// instance "bf1942/game/init.con" or "objects/vehicles/land/jeep/objects.con") and its text.
struct ScriptFile {
  std::string path;
  std::string text;
};

// How many object families the object scripts define. Each vehicle makes 11 object templates and 2 geometry
// templates, each hand weapon 2 object templates, each static object 1.
struct ObjectScriptCounts {
  uint32_t vehicles = 6;
  uint32_t weapons = 4;
  uint32_t statics = 8;
};

// The base game's own start-up scripts: bf1942/game/init.con, the material settings and the animation states.
std::vector<ScriptFile> game_scripts();

// The object scripts below "objects/", in several folders, with a stray "*.con.backup" beside one of them and
// a text file that is no script.
std::vector<ScriptFile> object_scripts(const ObjectScriptCounts& counts);

// The scripts of one level below "bf1942/levels/<level>/": init, the conquest and objective mode scripts in the
// level folder, capture the flag under "GameTypes/", the static objects and the single-player bots script.
std::vector<ScriptFile> level_scripts(std::string_view level);

// The init.con of the base mod (its only mod path is itself) and of the demo mod (itself over the base mod).
std::string base_mod_init();
std::string demo_mod_init();

// The demo mod's own scripts: one object it changes and one it adds.
std::vector<ScriptFile> demo_mod_scripts();

// Writes each script below `folder` (folders made as needed).
base::IoResult<void> write_scripts(const std::filesystem::path& folder, const std::vector<ScriptFile>& scripts);

// The scripts below the base mod's Archives folder: the game's own, the object scripts and the demo level's.
std::vector<ScriptFile> base_mod_scripts(const ObjectScriptCounts& counts);

// Writes Mods/bf1942 and Mods/Demo_Mod below the game folder `root`: init.con files, and the scripts below each
// mod's Archives folder.
base::IoResult<void> write_demo_scripts(const std::filesystem::path& root, const ObjectScriptCounts& counts);

// The same with the base mod's Archives scripts given (base_mod_scripts with additions).
base::IoResult<void> write_demo_scripts(const std::filesystem::path& root, const std::vector<ScriptFile>& base_scripts);

}  // namespace gamemaker
