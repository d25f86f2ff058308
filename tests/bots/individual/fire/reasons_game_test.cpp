// The reasons a bot's fighting gives, seen in the game: team bots made by `--bots 8` through the server's new game
// on the demo level and ticked by the simulation, each bot's life read as it plays.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "bots/individual/life.h"
#include "bots/team/member.h"
#include "game/tick/tick.h"
#include "server/game_fixture.h"

namespace {

const life::Life* life_of(const sim::Sim& s, sim::PlayerRow p) {
  const auto it = s.controllers.find(p);
  if (it == s.controllers.end()) return nullptr;
  if (const auto* member = dynamic_cast<const bots::TeamMember*>(it->second.get())) return member->life.get();
  return dynamic_cast<const life::Life*>(it->second.get());
}

// Over five minutes of eight bots, whose sides meet at the village, the fighting passes through each wait of its
// firing: the reaction to a new target, the aim until it is on target, the trigger pulled on a loaded weapon and
// the pause between bursts.
TEST(FightReasons, EightBotsFightingReactAimPullTheTriggerAndPause) {
  auto game = server::testing::demo_game(8);
  sim::Sim& s = game->sim;
  s.start_countdown = 0;
  s.round_running = true;
  std::set<std::string> seen;
  for (int i = 0; i < 300 * 30; ++i) {
    sim::tick(s);
    for (uint64_t r = 0; r < s.players.size(); ++r) {
      const life::Life* l = life_of(s, sim::PlayerRow(r));
      if (l && l->combat.has_target && !l->combat.reason.empty()) seen.emplace(l->combat.reason);
    }
  }
  std::string all;
  for (const std::string& why : seen) all += why + " ";
  for (const char* why : {"reaction", "aim", "trigger", "pause"}) EXPECT_TRUE(seen.contains(why)) << why << " in " << all;
}

}  // namespace
