// The machine of the content manager's first-run story: the demo game installed in a Wine prefix whose
// system.reg names it, an empty HOME, downloaded graphics packs laid out as the real ones are, and a content
// folder with a pack and a mod dropped into it.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace gamemaker {

// Folders below the story's root.
inline constexpr std::string_view STORY_WINE = "wine";
inline constexpr std::string_view STORY_HOME = "home";
inline constexpr std::string_view STORY_CONTENT = "content";
inline constexpr std::string_view STORY_DOWNLOADS = "downloads";
// Where the installer put the game inside the prefix, as its GAMEDIR value names it.
inline constexpr std::string_view STORY_GAME = "drive_c/Program Files (x86)/EA GAMES/Battlefield 1942";

// Writes the whole story machine below `root`.
base::IoResult<void> make_content_story(const std::filesystem::path& root);

}  // namespace gamemaker
