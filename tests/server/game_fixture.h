// The demo level, loaded once per test program from the demo game the programs with bots share, and a server game
// over it.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "support/bot_demo.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "server/game.h"
#include "sim/level.h"

namespace server::testing {

inline const sim::Level& demo_level() { return bot_demo::level(); }

inline std::unique_ptr<ServerGame> demo_game(size_t bots) {
  return std::make_unique<ServerGame>(ServerGame{.sim = new_game(demo_level(), bots)});
}

}  // namespace server::testing
