// Team bots in a server game on the shared demo game: the game made by server::new_game with the team factories
// attached (TEAM_BOTS), its round running at once, a digest of the Sim to compare two runs, and whether a bot walks
// free of crew orders (its side orders it to lead or follow, not to drive or ride).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "bots/attach/attach.h"
#include "bots/team/member.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "sim/sim.h"
#include "support/bot_demo.h"
#include "support/sim_digest.h"

namespace moves_test {

inline std::unique_ptr<sim::Sim> team_game(size_t bots) {
  bot_api::set_team_bots(true);
  auto s = std::make_unique<sim::Sim>(server::new_game(bot_demo::level(), bots));
  s->start_countdown = 0;
  s->round_running = true;
  return s;
}

// Whether the player's bot is in play on foot and its side's orders make it a leader or a follower: no crew order
// of a squad's ride or of the air wing sends it to a vehicle.
inline bool walks_without_crew_order(sim::Sim& s, uint64_t player) {
  const sim::Player& p = s.players[sim::PlayerRow(player)];
  if (!p.is_bot || !p.in_play || !p.soldier || s.control_objects[*p.soldier].in_vehicle) return false;
  const auto it = s.controllers.find(sim::PlayerRow(player));
  if (it == s.controllers.end()) return false;
  auto* member = dynamic_cast<bots::TeamMember*>(it->second.get());
  if (member == nullptr) return false;
  bots::SharedTeam::Lock lock(*member->team);
  const auto& orders = lock.team().orders;
  const auto o = orders.find(player);
  if (o == orders.end()) return false;
  return o->second.role.tag == bots::RoleTag::Leader || o->second.role.tag == bots::RoleTag::Follow;
}

// The Sim's objects, players and random state in one text.
using sim_digest::digest;

}  // namespace moves_test
