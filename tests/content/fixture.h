// Scratch trees for the content manager's tests: a temporary folder with helpers that lay out installs, mods
// and packs (relative names are UTF-8 text), a fixed environment, and a guard that runs a test inside a folder and
// returns afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/platform.h"
#include "con-game/mod_dirs.h"
#include "gamemaker/temp_folder.h"

namespace content::testing {

class TempTree {
 public:
  const std::filesystem::path& root() const { return folder_.path(); }

  std::filesystem::path dir(std::string_view relative) const {
    auto p = root() / base::path_from_utf8(relative);
    std::filesystem::create_directories(p);
    return p;
  }

  std::filesystem::path file(std::string_view relative, std::string_view content = "") const {
    auto p = root() / base::path_from_utf8(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

  // <relative>/Mods/bf1942/init.con, the marker of a game install.
  std::filesystem::path install(std::string_view relative) const {
    file(std::string(relative) + "/Mods/bf1942/init.con", "game.addModPath Mods/bf1942/\r\n");
    return root() / base::path_from_utf8(relative);
  }

 private:
  gamemaker::TempFolder folder_;
};

inline base::EnvLookup fixed_env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// Makes `folder` the working folder until the guard goes away.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(previous_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace content::testing
