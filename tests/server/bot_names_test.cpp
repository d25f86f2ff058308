// The bots the server starts with are named from the level's name lists in one pass per bot: thousands of bots
// get the same names the rules give a few, each unique.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "game_fixture.h"
#include "server/game.h"

namespace {

TEST(BotNames, ThousandsOfBotsAtStartUpGetTheRulesNamesEachUnique) {
  // Side 2 of the demo level names one pair, "Joe Miller"; side 1 two first and two second names, paired at
  // random.
  constexpr size_t BOTS = 2000;
  const sim::Sim sim = server::new_game(server::testing::demo_level(), BOTS);
  ASSERT_EQ(sim.players.size(), BOTS);
  std::vector<std::string> side2;
  std::set<std::string> lowered;
  const std::set<std::string> pairs = {"Hans Weber", "Hans Braun", "Fritz Weber", "Fritz Braun"};
  for (const sim::Player& p : sim.players) {
    EXPECT_TRUE(lowered.insert(base::ascii_lower(p.name)).second) << p.name;
    if (p.team == base::Side::Two) {
      side2.push_back(p.name);
    } else {
      // A pair, or the last pair tried with a number appended.
      const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const std::string& s) { return p.name.starts_with(s); });
      EXPECT_NE(pair, pairs.end()) << p.name;
    }
  }
  ASSERT_EQ(side2.size(), BOTS / 2);
  EXPECT_EQ(side2[0], "Joe Miller");
  for (size_t i = 1; i < side2.size(); ++i) EXPECT_EQ(side2[i], "Joe Miller" + std::to_string(i));
}

}  // namespace
