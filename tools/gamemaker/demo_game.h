// The synthetic game that the demo and the end-to-end tests run on: a game folder laid out like an installed
// copy of the game, written from the file formats by the writers of this folder.
#pragma once

#include <filesystem>

#include "base/error.h"

namespace gamemaker {

// Writes the whole demo game below `root` (created when missing; files already there are overwritten).
base::IoResult<void> make_demo_game(const std::filesystem::path& root);

}  // namespace gamemaker
