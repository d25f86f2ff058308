// The synthetic install's files: init.con scripts with CRLF line ends, seeded archive bytes in the game's mixed
// letter case, an empty patch file and stray files beside them.
#include "gamemaker/fake_install.h"

#include <fmt/format.h>

#include "gamemaker/game_folder.h"
#include "gamemaker/samples.h"

namespace gamemaker {

namespace {

// Builds a small multi-mod install in memory and then puts it on disk. One function turns a seed
// into a list of entries, each with a mod folder, a path inside it and its bytes; the other writes
// such a list below a root directory. The list can thus be compared with what a reader finds on
// disk.
base::Bytes text(std::string_view s) { return base::Bytes(s.begin(), s.end()); }

}  // namespace

std::vector<InstallFile> fake_install_files(uint64_t seed) {
  std::vector<InstallFile> out;
  // Entries count as listed unless the call says otherwise; the two strays, Readme.txt and
  // Thumbs.db, pass false.
  auto add = [&](std::string folder, std::string path, base::Bytes data, bool listed = true) {
    out.push_back(InstallFile{.folder = std::move(folder), .path = std::move(path), .data = std::move(data),
                              .listed = listed});
  };
  add("bf1942", "Archives/StandardMesh_001.rfa", base::Bytes{});  // an empty patch archive
  // Each generated file adds its own offset to the seed, 1 here up to 7 for Telemark.rfa, so no
  // two draw on the same seed. Within a mod folder the paths stand in byte order, capitals before
  // small letters.
  add("bf1942", "Archives/bf1942/levels/El_Alamein.rfa", sample_binary(5000, seed + 1));
  add("bf1942", "Archives/sound.rfa", sample_noise(70000, seed + 2));
  add("bf1942", "Archives/texture.rfa", sample_binary(3000, seed + 3));
  add("bf1942", "Readme.txt", text("Battlefield 1942\r\nread me first\r\n"), false);
  add("bf1942", "init.con",
      text("rem *** Battlefield 1942 ***\r\ngame.setCustomGameVersion 1.6\r\ngame.addModPath Mods/bf1942/\r\n"));
  add("XPack1", "Archives/Bf1942/Levels/salerno_001.rfa", sample_binary(1355, seed + 4));
  add("XPack1", "Archives/Menu.rfa", sample_noise(900, seed + 5));
  add("XPack1", "Thumbs.db", sample_noise(64, seed + 6), false);
  add("XPack1", "init.con",
      text("game.setCustomGameVersion 1.6\r\ngame.addModPath Mods/XPack1/\r\ngame.addModPath Mods/bf1942/\r\n"));
  add("XPack2", "Archives/bf1942/Levels/Telemark.rfa", sample_binary(2500, seed + 7));
  // An expansion names its own mod path before the base game's.
  add("XPack2", "init.con",
      text("game.setCustomGameVersion 1.6\r\ngame.addModPath Mods/XPack2/\r\ngame.addModPath Mods/bf1942/\r\n"));
  return out;
}

base::IoResult<void> write_fake_install(const std::filesystem::path& root, const std::vector<InstallFile>& files,
                                        const Spelling& spell) {
  for (const InstallFile& f : files) {
    std::string rel = fmt::format("Mods/{}/{}", f.folder, f.path);
    // The respelling gets the whole relative path, "Mods/" included, but not the root; an empty
    // one leaves the path as it is.
    if (spell) rel = spell(rel);
    // Stops at the first failure and returns it, leaving the files already written in place.
    // Unlisted files are written too.
    if (auto written = write_file(root / rel, f.data); !written) return written;
  }
  return {};
}

}  // namespace gamemaker
