// A scratch game folder for the file-system tests: mod folders with loose files and archives written by the game
// maker, and reads that give the file's text or "!" and the error text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gamemaker/byte_writer.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/temp_folder.h"
#include "vfs/vfs.h"

namespace vfs_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::pair<std::string, std::string>>;  // name -> contents

class VfsFixture : public ::testing::Test {
 protected:
  fs::path folder(const std::string& name) const { return temp_.path() / name; }

  void loose(const fs::path& mod, const std::string& rel, const std::string& text) {
    ASSERT_TRUE(gamemaker::write_loose(mod, rel, gamemaker::bytes_of(text)));
  }

  void archive(const fs::path& mod, const std::string& rel, const Texts& files,
               gamemaker::RfaCompression compression = gamemaker::RfaCompression::Lzo1x1) {
    std::vector<gamemaker::RfaFile> rfa_files;
    for (const auto& [name, text] : files) rfa_files.push_back({.name = name, .data = gamemaker::bytes_of(text)});
    ASSERT_TRUE(gamemaker::write_archive(mod, rel, rfa_files, {.compression = compression}));
  }

  static std::string read(const vfs::Vfs& v, std::string_view path) {
    auto data = vfs::read(v, path);
    if (!data) return "!" + data.error().text();
    return std::string(data->begin(), data->end());
  }

  // Mounts `base` with `further` into `v`, failing the test on an error.
  static void mount(vfs::Vfs& v, const fs::path& base, std::vector<fs::path> further = {}) {
    auto mounted = vfs::mount(v, base, further);
    ASSERT_TRUE(mounted) << mounted.error().text();
  }

  gamemaker::TempFolder temp_;
};

}  // namespace vfs_test
