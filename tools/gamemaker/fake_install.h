// A small synthetic install of the game's data folders for the content manager's checks: the base game and both
// expansions with a few files each, written the way the game lays them out (CRLF scripts, archives in nested
// folders, names in mixed case, stray files that no table lists). The same seed always gives the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/files.h"

namespace gamemaker {

struct InstallFile {
  std::string folder;  // the data folder under Mods: "bf1942", "XPack1", "XPack2"
  std::string path;    // relative to it, "/" between components, as a table writes it
  base::Bytes data;
  bool listed = true;  // false for stray files that no table lists (a readme, a thumbnail cache)
};

// The files of the synthetic install, in each folder's byte order of paths.
std::vector<InstallFile> fake_install_files(uint64_t seed = 1942);

// Turns a relative path into the spelling written on disk ("Mods/bf1942/init.con" as given, or in other case).
using Spelling = std::function<std::string(std::string_view)>;

// Writes every file under <root>/Mods/<folder>/<path>, each of those texts passed through `spell` first.
base::IoResult<void> write_fake_install(const std::filesystem::path& root, const std::vector<InstallFile>& files,
                                        const Spelling& spell = {});

}  // namespace gamemaker
