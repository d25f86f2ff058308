// The demo game that test programs with bots share: made once per build by the ctest fixture "bot_demo" under
// BOT_DEMO_DIR, with its bot memory file and its warm navigation caches beside it, and loaded once per program.
// A program run on its own, without the fixture, makes the game itself first.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gamemaker/demo_game.h"
#include "gamemaker/demo_memory.h"
#include "gamemaker/scripts_writer.h"
#include "sim/level.h"

namespace bot_demo {

inline std::filesystem::path game_folder() { return std::filesystem::path(BOT_DEMO_DIR) / "Battlefield 1942"; }

// Writes the game and its memory file; the fixture's program and a program run alone call it.
inline bool make_game() {
  auto made = gamemaker::make_demo_game(game_folder());
  if (made) made = gamemaker::write_demo_memory(game_folder());
  EXPECT_TRUE(made) << (made ? "" : made.error().text());
  return made.has_value();
}

// Loads a level of the demo game in a mode: the demo island, or one of its copies under another name
// (tools/gamemaker/level_copy.h), each with caches of its own that its fixture "bot_demo_<copy>" warms.
inline std::unique_ptr<sim::Level> load(std::string_view mode = "conquest",
                                        std::string_view level_name = gamemaker::DEMO_LEVEL) {
  if (!std::filesystem::exists(game_folder() / "Mods")) make_game();
  auto loaded = sim::load_level(game_folder().string(), gamemaker::DEMO_CHILD_MOD, level_name, mode,
                                [](std::string_view) { return std::optional<std::string>(); });
  EXPECT_TRUE(loaded) << loaded.error().text();
  return loaded ? std::move(*loaded) : nullptr;
}

// The conquest level, loaded once for the program.
inline const sim::Level& level() {
  static std::unique_ptr<sim::Level> level = load();
  return *level;
}

}  // namespace bot_demo
