// Team members on the demo island under its "gc_" name, through the server's game: a fresh member's first tick takes
// the lock twice (it tunes the member to the level), and the "gc_" island tunes itself where the demo island does not.
#include <gtest/gtest.h>

#include "../lock_count.h"
#include "../team_game.h"

namespace {

using team_test::members;

TEST(TeamGame, AGcLevelsFirstTickTakesTheLockTwice) { team_test::lock_once_per_tick(team_test::gc_level(), 2); }

TEST(TeamGame, TheGcIslandTunesItselfAndTheDemoIslandDoesNot) {
  auto gc = team_test::game_on(team_test::gc_level(), 4);
  auto demo = team_test::team_game(4);
  for (int i = 0; i < 3; ++i) {
    sim::tick(*gc);
    sim::tick(*demo);
  }
  ASSERT_FALSE(members(*gc).empty());
  for (bots::TeamMember* m : members(*gc)) EXPECT_FALSE(m->auto_tune) << "cleared on the first tick";
  for (bots::TeamMember* m : members(*demo)) {
    EXPECT_FALSE(m->auto_tune);
    EXPECT_EQ(m->life->tuning, bots::level_tuning(gamemaker::DEMO_LEVEL)) << "never tuned automatically";
  }
}

}  // namespace
