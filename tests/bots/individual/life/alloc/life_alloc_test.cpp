// Sixteen lone bots' steady step allocates nothing once warm: two simulated minutes into a round, thirty steps.
#include <gtest/gtest.h>

#include "../life_game.h"
#include "support/counting_new.h"

TEST(LoneAllocations, SteadyStepAllocatesNothing) {
  auto game = life_test::lone_game(16);
  for (int i = 0; i < 120 * 30; ++i) sim::tick(*game);
  counting_new::allocations = 0;
  counting_new::counting = true;
  for (int i = 0; i < 30; ++i) sim::tick(*game);
  counting_new::counting = false;
  EXPECT_EQ(counting_new::allocations, 0u);
}
