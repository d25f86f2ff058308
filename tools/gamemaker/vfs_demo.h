// The demo game's base mod "bf1942" as far as its file system goes: a few loose files and archives of every kind
// (compressed and plain, a patch archive, an archive in a nested folder), so that the demo mounts real archives.
#pragma once

#include <string_view>

#include "base/files.h"
#include "gamemaker/game_folder.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_MOD = "bf1942";

// A file that objects.rfa holds and the patch archive objects_001.rfa replaces, with the text the patch holds.
inline constexpr std::string_view DEMO_PATCHED_PATH = "objects/common/demo_notes.con";
inline constexpr std::string_view DEMO_PATCHED_TEXT = "rem demo notes, patched by objects_001.rfa\n";

// A minimal DDS header (magic, header size) followed by zero pixels; enough to be recognised as a texture.
base::Bytes tiny_dds();

// Adds the file-system part of the demo to the base mod's layout; other writers add their files to the same
// archives (see file_in) before the mod is written.
void add_vfs_demo(ModLayout& mod);

}  // namespace gamemaker
