// Team bots in a server game on the shared demo game: the game made by server::new_game, its round running at
// once, the members the bot phase ticks, and a digest of the Sim to compare two runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bots/attach/attach.h"
#include "bots/team/member.h"
#include "game/tick/tick.h"
#include "gamemaker/level_copy.h"
#include "gamemaker/scripts_writer.h"
#include "server/game.h"
#include "sim/sim.h"
#include "support/bot_demo.h"
#include "support/sim_digest.h"

namespace team_test {

inline std::unique_ptr<sim::Sim> game_on(const sim::Level& level, size_t bots, bool team = true) {
  bot_api::set_team_bots(team);
  auto s = std::make_unique<sim::Sim>(server::new_game(level, bots));
  bot_api::set_team_bots(true);
  s->start_countdown = 0;
  s->round_running = true;
  return s;
}

inline std::unique_ptr<sim::Sim> team_game(size_t bots) { return game_on(bot_demo::level(), bots); }

// The demo island under its "gc_" name, loaded once for the program.
inline const sim::Level& gc_level() {
  static std::unique_ptr<sim::Level> level = [] {
    bot_demo::level();  // makes the game when the fixture did not
    return bot_demo::load("conquest", gamemaker::DEMO_COPY_LEVEL);
  }();
  return *level;
}

inline bots::TeamMember* member_of(sim::Sim& s, sim::PlayerRow p) {
  const auto it = s.controllers.find(p);
  return it == s.controllers.end() ? nullptr : dynamic_cast<bots::TeamMember*>(it->second.get());
}

inline std::vector<bots::TeamMember*> members(sim::Sim& s) {
  std::vector<bots::TeamMember*> out;
  for (auto& [row, controller] : s.controllers)
    if (auto* m = dynamic_cast<bots::TeamMember*>(controller.get())) out.push_back(m);
  return out;
}

inline bots::SharedTeam& shared_team(sim::Sim& s, base::Side side) {
  auto* factory = dynamic_cast<bots::TeamFactory*>(s.factories.at(side).get());
  EXPECT_NE(factory, nullptr);
  return *factory->team();
}

using sim_digest::digest;

}  // namespace team_test
