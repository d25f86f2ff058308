// Laying out a game folder: Mods/<mod>/ with loose files and, under Archives/, .rfa archives (plain, compressed,
// patch archives such as objects_001.rfa, archives in nested folders). Writers of every format put their files
// into a ModLayout; write_mod turns it into files. Parent folders are created as needed.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "gamemaker/rfa_writer.h"

namespace gamemaker {

struct ArchiveLayout {
  std::string path;  // relative to the mod's Archives folder: "objects_001.rfa", "bf1942/levels/Demo.rfa"
  RfaOptions options;
  std::vector<RfaFile> files;
};

struct ModLayout {
  std::vector<RfaFile> loose;            // paths relative to the mod folder
  std::vector<ArchiveLayout> archives;
};

// <game>/Mods/<mod>
std::filesystem::path mod_folder(const std::filesystem::path& game, std::string_view mod);

// Writes `data` at `path`, creating its parent folders.
base::IoResult<void> write_file(const std::filesystem::path& path, std::span<const uint8_t> data);

// <mod_folder>/<rel>
base::IoResult<void> write_loose(const std::filesystem::path& mod_folder, std::string_view rel,
                                 std::span<const uint8_t> data);

// <mod_folder>/Archives/<rel>
base::IoResult<void> write_archive(const std::filesystem::path& mod_folder, std::string_view rel,
                                   std::span<const RfaFile> files, const RfaOptions& options);

// Every loose file and archive of `mod` below `mod_folder`.
base::IoResult<void> write_mod(const std::filesystem::path& mod_folder, const ModLayout& mod);

// The archive of `mod` at `path`, added with `options` when missing; lets several writers fill one archive.
ArchiveLayout& archive_in(ModLayout& mod, std::string_view path, const RfaOptions& options);

// The entry of `files` named `name`, added when missing; lets several writers fill one archive.
RfaFile& file_in(std::vector<RfaFile>& files, std::string_view name);

// A script file of the given text.
RfaFile text_file(std::string name, std::string_view text);

// Appends `text` to a script, on a line of its own (a CRLF first when the file does not end a line).
void append_lines(RfaFile& file, std::string_view text);

}  // namespace gamemaker
