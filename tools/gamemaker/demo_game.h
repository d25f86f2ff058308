// The synthetic game that the demo and the end-to-end tests run on: a game folder laid out like an installed
// copy of the game, written from the file formats by the writers of this folder.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/scripts_writer.h"

namespace gamemaker {

// The demo game's base mod (DEMO_MOD) as every writer lays it out, with `counts` object families in its object
// scripts; written as it is by make_demo_game, and unpacked into loose files by the loose mod's writer.
ModLayout demo_base_mod(const ObjectScriptCounts& counts);

// Writes the whole demo game below `root` (created when missing; files already there are overwritten).
base::IoResult<void> make_demo_game(const std::filesystem::path& root);

}  // namespace gamemaker
