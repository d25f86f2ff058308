// Sixteen team members allocate nothing once warm with the traces off: their ticks (the side's records, team think
// every four seconds, the answers) and their radio, over ten simulated seconds one minute into a round.
#include <gtest/gtest.h>

#include "../team_game.h"
#include "support/counting_new.h"

TEST(TeamAllocations, SteadyMemberTicksAndRadioAllocateNothing) {
  auto game = team_test::team_game(16);
  for (int i = 0; i < 60 * 30; ++i) sim::tick(*game);
  counting_new::allocations = 0;
  counting_new::counting = true;
  for (int i = 0; i < 10 * 30; ++i) sim::tick(*game);
  counting_new::counting = false;
  EXPECT_EQ(counting_new::allocations, 0u);
  EXPECT_FALSE(team_test::members(*game).empty());
}
