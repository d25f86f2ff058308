// A test suite over the demo game: the game is made once for the suite, and each test loads the demo level in the
// mode it names, through the child mod's chain, archives and start-up scripts, with no further mods.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "sim/level.h"

namespace sim::testing {

class DemoGameSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new gamemaker::TempFolder();
    ASSERT_TRUE(gamemaker::make_demo_game(game_->path()));
  }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }

  static std::unique_ptr<Level> load(std::string_view mode) {
    auto loaded = load_level(game_->path().string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, mode,
                             [](std::string_view) { return std::optional<std::string>(); });
    EXPECT_TRUE(loaded) << loaded.error().text();
    return loaded ? std::move(*loaded) : nullptr;
  }

  static inline gamemaker::TempFolder* game_ = nullptr;
};

}  // namespace sim::testing
