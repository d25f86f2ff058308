// A mod of loose files, laid out the way a mod in the making is: the demo game's base mod with every archive
// unpacked into the mod folder (objects/…/*.con, bf1942/levels/…, bf1942/game/…, standardmesh/…, texture/…),
// scaled up with object families that each bring their scripts, meshes and textures, to some 8,000 files. The
// start-up benches time mounting and loading it, on Linux and under Wine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/scripts_writer.h"

namespace gamemaker {

// The mod's name and folder under Mods/; its init.con names itself alone.
inline constexpr std::string_view LOOSE_MOD = "loose_mod";

// The object families of the loose mod: with the demo game's own files, 8,000 and a few loose files.
inline constexpr ObjectScriptCounts LOOSE_MOD_COUNTS{.vehicles = 400, .weapons = 500, .statics = 1650};

// The files of `mod` as loose files: its own loose files and every archive entry at its name below the mod
// folder. Where two hold one path (compared as the mount compares them), the one the mount would show is kept:
// an archive with a patch number (the highest first) over a loose file, a loose file over an archive without one.
std::vector<RfaFile> unpacked(const ModLayout& mod);

// Writes the loose mod LOOSE_MOD below the game folder `root` with `counts` object families, and its server
// settings; the level is the demo game's DEMO_LEVEL. Returns the number of files written.
base::IoResult<uint64_t> write_loose_mod(const std::filesystem::path& root,
                                         const ObjectScriptCounts& counts = LOOSE_MOD_COUNTS);

}  // namespace gamemaker
