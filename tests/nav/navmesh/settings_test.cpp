// The path-finding settings script: the kind's search-map line and its spawn-point lines, written as mods write
// them (CRLF, mixed case), and the quiet fall-back to the kind's defaults.
#include <gtest/gtest.h>

#include "nav/navgen/navgen.h"

namespace {

using navgen::AgentKind;
using navgen::NavgenSettings;
using Seeds = std::vector<std::pair<double, double>>;

// The two kinds differ in every value here but the slope, so defaults handed to the wrong kind
// would show.
TEST(NavgenSettings, DefaultsPerKind) {
  EXPECT_EQ(navgen::defaults(AgentKind::Infantry),
            (NavgenSettings{.depth = 1.5, .slope = 30, .radius = 1.0, .low = 0.4, .high = 2.0}));
  EXPECT_EQ(navgen::defaults(AgentKind::Tank),
            (NavgenSettings{.depth = 0, .slope = 30, .radius = 3.0, .low = 0.3, .high = 2.5}));
}

// The first line of the asked kind decides alone: if it is malformed the result is empty, even
// when a good line of that kind follows. Lines of the other kind are passed over.
TEST(NavgenSettings, ScriptForms) {
  struct Case {
    const char* what;
    const char* script;
    AgentKind kind;
    std::optional<NavgenSettings> want;
  };
  // After the kind word comes a name that is not kept, then depth, slope, radius, low and high in
  // that order. The kind word matches in either case and with characters after it, as in "tanks"
  // or "Infantry1".
  const Case cases[] = {
      {"capitals and a Tank kind word", "AI.AddSearchMap Tank x 2 35 4 0.5 3\r\n", AgentKind::Tank,
       NavgenSettings{.depth = 2, .slope = 35, .radius = 4, .low = 0.5, .high = 3}},
      {"tanks matches tank", "ai.addSearchMap tanks x 1 2 3 4 5\n", AgentKind::Tank,
       NavgenSettings{.depth = 1, .slope = 2, .radius = 3, .low = 4, .high = 5}},
      {"Infantry1 matches infantry", "ai.addSearchMap Infantry1 x 1.25 20 0.75 0.1 1.9\n", AgentKind::Infantry,
       NavgenSettings{.depth = 1.25, .slope = 20, .radius = 0.75, .low = 0.1, .high = 1.9}},
      {"the first line of the kind wins", "ai.addSearchMap tank a 1 1 1 1 1\nai.addSearchMap tank b 2 2 2 2 2\n",
       AgentKind::Tank, NavgenSettings{.depth = 1, .slope = 1, .radius = 1, .low = 1, .high = 1}},
      {"too few words", "ai.addSearchMap infantry x 1 2 3 4\n", AgentKind::Infantry, std::nullopt},
      {"a bad number", "ai.addSearchMap infantry x 1 2 three 4 5\n", AgentKind::Infantry, std::nullopt},
      {"no line of the kind", "ai.addSearchMap tank x 1 2 3 4 5\n", AgentKind::Infantry, std::nullopt},
      {"the bad line of the kind comes first", "ai.addSearchMap tank x 1\nai.addSearchMap tank y 1 2 3 4 5\n",
       AgentKind::Tank, std::nullopt},
      {"empty", "", AgentKind::Tank, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(navgen::parse_settings(c.script, c.kind), c.want) << c.what;
  }
}

TEST(NavgenSettings, SpawnPointLinesOfTheKindsNumberAddSeeds) {
  // The tank line is number 0 and the infantry line number 1: only lines naming 1 add infantry seeds.
  const char* script =
      "rem path finding\r\n"
      "ai.addSearchMap Tank0 x 0 30 3 0.3 2.5\r\n"
      "ai.addSearchMap Infantry1 x 1.5 30 1 0.4 2\r\n"
      "ai.setMapSpawnPoints 0 5/6\r\n"
      "AI.SETMAPSPAWNPOINTS +1 10/20,30/40 1/2/3 7 x/y 50/60\r\n"
      "ai.setMapSpawnPoints one 70/80\r\n"
      "ai.setMapSpawnPoints 1\r\n";
  auto infantry = navgen::parse_settings(script, AgentKind::Infantry);
  ASSERT_TRUE(infantry);
  // "+1" reads as 1, and both commas and spaces part the points. "1/2/3", "7" and "x/y" are
  // skipped one by one without ending the line, so 50/60 still counts. The line naming "one" adds
  // nothing, nor does the one with no points.
  EXPECT_EQ(infantry->seeds, (Seeds{{10, 20}, {30, 40}, {50, 60}}));
  auto tank = navgen::parse_settings(script, AgentKind::Tank);
  ASSERT_TRUE(tank);
  // The same script read for the other kind takes only the line naming 0, so seeds do not leak
  // between kinds.
  EXPECT_EQ(tank->seeds, (Seeds{{5, 6}}));
  EXPECT_EQ(tank->radius, 3);
}

}  // namespace
