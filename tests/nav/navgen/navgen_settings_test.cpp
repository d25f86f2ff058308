// The settings script of the navigation grids and the seed objects, as cases.
#include <gtest/gtest.h>

#include "nav/navgen/navgen.h"
#include "world/world.h"

namespace navgen {
namespace {

TEST(NavgenSettings, SearchMapLinesAreMatchedByKindPrefixAndNumberedInFileOrder) {
  // The number after setMapSpawnPoints picks the map its seeds go to: 0 is the Tank0 line, the
  // first AddSearchMap, and 1 the Infantry1 line, the second. The third word (2048) shows up in no
  // checked field; the five after it are depth, slope, radius, low and high.
  constexpr std::string_view script =
      "rem paths\r\n"
      "AI.AddSearchMap Tank0 2048 0.5 25 2.5 0.2 3.0\r\n"
      "ai.addsearchmap Infantry1 2048 1.2 33 0.75 0.5 1.8\r\n"
      "ai.setMapSpawnPoints 1 10/20,30/40,1/2/3,7 oops 5/6\r\n"
      "ai.setMapSpawnPoints 0 99/99\r\n"
      "ai.setMapSpawnPoints +1 8/9\r\n";
  auto infantry = parse_settings(script, AgentKind::Infantry);
  ASSERT_TRUE(infantry);
  EXPECT_EQ(infantry->depth, 1.2);
  EXPECT_EQ(infantry->slope, 33);
  EXPECT_EQ(infantry->radius, 0.75);
  EXPECT_EQ(infantry->low, 0.5);
  EXPECT_EQ(infantry->high, 1.8);
  using Seeds = std::vector<std::pair<double, double>>;
  // Seeds add up over both lines for map 1, in file order. Items that are not a pair of numbers
  // (1/2/3, 7 and oops) are dropped without ending the line, so 5/6 still counts, and +1 reads as
  // 1.
  EXPECT_EQ(infantry->seeds, (Seeds{{10, 20}, {30, 40}, {5, 6}, {8, 9}}));
  auto tank = parse_settings(script, AgentKind::Tank);
  ASSERT_TRUE(tank);
  EXPECT_EQ(tank->radius, 2.5);
  EXPECT_EQ(tank->seeds, (Seeds{{99, 99}}));
}

TEST(NavgenSettings, AnUnusableKindLineGivesNothing) {
  struct Case {
    std::string_view script;
    bool infantry;
  };
  // A usable line has eight words, and those from the fourth on must be numbers.
  for (const Case& c : {Case{"ai.addSearchMap Infantry 1 1 30 1 0.4\n", false},         // seven words
                        Case{"ai.addSearchMap Infantry 1 1 thirty 1 0.4 2\n", false},   // a bad number
                        Case{"ai.addSearchMap Tank 1 1 30 1 0.4 2\n", false},           // no infantry line
                        Case{"ai.addSearchMap INFANTRYmen x 1 30 1 0.4 2\n", true}}) {  // third word unread
    EXPECT_EQ(parse_settings(c.script, AgentKind::Infantry).has_value(), c.infantry) << c.script;
  }
}

TEST(NavgenSettings, SeedObjectsAreControlAndSpawnPointsInsideTheCombatArea) {
  const world::CombatArea area{.min_x = 100, .min_z = 100, .extent_x = 50, .extent_z = 50};
  struct Case {
    std::optional<std::string> kind;
    double x, z;
    bool with_area, seed;
  };
  // The near edges belong to the area but the far x edge does not: 100 is in, 150 (100 + 50) is
  // out. Without an area the kind alone decides, so 1000/1000 passes.
  for (const Case& c : {Case{"ControlPoint", 120, 120, true, true}, Case{"SPAWNPOINT", 100, 100, true, true},
                        Case{"controlpoint", 150, 120, true, false}, Case{"controlpoint", 99.9, 120, true, false},
                        Case{"controlpoint", 1000, 1000, false, true}, Case{"SimpleObject", 120, 120, true, false},
                        Case{std::nullopt, 120, 120, true, false}}) {
    world::World w;
    if (c.with_area) w.combat_area = area;
    world::StaticObject object{.template_name = "Cp", .kind = c.kind, .position = {c.x, 0, c.z}};
    EXPECT_EQ(seed_object(w, object), c.seed)
        << c.kind.value_or("-") << " " << c.x;
  }
}

}  // namespace
}  // namespace navgen
