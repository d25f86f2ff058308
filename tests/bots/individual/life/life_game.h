// Lone bots in a server game on the shared demo game: the game made by server::new_game with lone bots attached,
// its round running at once, and the lives the bot phase ticks, found among the Sim's controllers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "bots/attach/attach.h"
#include "bots/individual/life.h"
#include "bots/team/lone_factory.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "sim/sim.h"
#include "support/bot_demo.h"
#include "support/sim_digest.h"

namespace life_test {

// A server game with `bots` lone bots; TEAM_BOTS is set back to team play once the factories are attached.
inline std::unique_ptr<sim::Sim> lone_game(size_t bots) {
  bot_api::set_team_bots(false);
  auto s = std::make_unique<sim::Sim>(server::new_game(bot_demo::level(), bots));
  bot_api::set_team_bots(true);
  s->start_countdown = 0;
  s->round_running = true;
  return s;
}

// The life ticked for the player, none while it has none.
inline life::Life* life_of(sim::Sim& s, sim::PlayerRow p) {
  const auto it = s.controllers.find(p);
  return it == s.controllers.end() ? nullptr : dynamic_cast<life::Life*>(it->second.get());
}

// The Sim's objects and random state in one text, to compare two runs.
using sim_digest::digest;

}  // namespace life_test
