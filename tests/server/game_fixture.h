// The demo level, made and loaded once per test program, and a server game over it.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "server/game.h"
#include "sim/level.h"

namespace server::testing {

inline const sim::Level& demo_level() {
  static gamemaker::TempFolder* folder = nullptr;
  static std::unique_ptr<sim::Level> level;
  if (!level) {
    folder = new gamemaker::TempFolder();
    EXPECT_TRUE(gamemaker::make_demo_game(folder->path()));
    auto loaded = sim::load_level(folder->path().string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL,
                                  "conquest", [](std::string_view) { return std::optional<std::string>(); });
    EXPECT_TRUE(loaded) << loaded.error().text();
    level = std::move(*loaded);
  }
  return *level;
}

inline std::unique_ptr<ServerGame> demo_game(size_t bots) {
  return std::make_unique<ServerGame>(ServerGame{.sim = new_game(demo_level(), bots)});
}

}  // namespace server::testing
