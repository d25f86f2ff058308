// Game mode texts and their names: only the exact words (in any case) name a mode, everything else is conquest.
#include "con-game/game_mode.h"

#include <gtest/gtest.h>

namespace con {
namespace {

TEST(GameMode, TextsMapToTheFiveNames) {
  struct Case {
    std::string_view text;
    std::string_view name;
  };
  const Case cases[] = {
      {"conquest", "GPM_CQ"},
      {"Conquest", "GPM_CQ"},
      {"", "GPM_CQ"},
      {"objective", "GPM_CQ"},
      {"objectivemode", "GPM_OBJECTIVEMODE"},
      {"ObjectiveMode", "GPM_OBJECTIVEMODE"},
      {"coop", "GPM_COOP"},
      {"CTF", "GPM_CTF"},
      {"ctf ", "GPM_CQ"},
      {"TDM", "GPM_TDM"},
      {"gpm_ctf", "GPM_CQ"},
      {"\xC4\xB0", "GPM_CQ"},
  };
  for (const Case& c : cases) EXPECT_EQ(name(parse_game_mode(c.text)), c.name) << c.text;
}

}  // namespace
}  // namespace con
