// A scratch folder for one test, removed when the test ends, with helpers to lay out folders and files, and
// a fixed environment.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "con-game/mod_dirs.h"
#include "gamemaker/temp_folder.h"

namespace con::testing {

class TempTree {
 public:
  const std::filesystem::path& root() const { return folder_.path(); }

  // Relative paths are UTF-8 text on every system (a plain char path would be read in Windows' ANSI code page).
  static std::filesystem::path utf8(std::string_view text) { return std::u8string(text.begin(), text.end()); }

  std::filesystem::path dir(std::string_view relative) const {
    auto p = (root() / utf8(relative)).make_preferred();
    std::filesystem::create_directories(p);
    return p;
  }

  std::filesystem::path file(std::string_view relative, std::string_view content = "") const {
    auto p = (root() / utf8(relative)).make_preferred();
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

 private:
  gamemaker::TempFolder folder_;
};

// An environment of fixed variables.
inline base::EnvLookup fixed_env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace con::testing
