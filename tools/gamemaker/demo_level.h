// The demo level, written to a temporary folder and loaded once per program, for the benchmarks and fuzz targets
// that run on it. Header-only: the gamemaker library does not depend on the simulation; its users link both.
// A demo game that cannot be made or loaded stops the program (there is nothing to measure or fuzz then).
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "sim/level.h"

namespace gamemaker {

inline const sim::Level& demo_level_or_stop() {
  static TempFolder folder;
  static std::unique_ptr<sim::Level> level = [] {
    if (!make_demo_game(folder.path())) std::abort();
    auto loaded = sim::load_level(folder.path().string(), DEMO_CHILD_MOD, DEMO_LEVEL, "conquest",
                                  [](std::string_view) { return std::optional<std::string>(); });
    if (!loaded) std::abort();
    return std::move(*loaded);
  }();
  return *level;
}

}  // namespace gamemaker
