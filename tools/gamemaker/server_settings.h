// Writer of a mod's server settings script, Mods/<mod>/Settings/ServerSettings.con, as the game ships it:
// one "game.setting value" command per line.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace gamemaker {

// The settings file of the demo game's base mod: the game's usual server defaults.
extern const std::string_view DEMO_SERVER_SETTINGS;

// Writes `text` byte for byte as the server settings of `mod` below the game folder `root`, creating the folders.
base::IoResult<void> write_server_settings(const std::filesystem::path& root, std::string_view mod,
                                           std::string_view text);

}  // namespace gamemaker
