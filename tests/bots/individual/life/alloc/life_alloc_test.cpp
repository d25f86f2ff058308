// Sixteen lone bots' steady step allocates nothing once warm.
#include <gtest/gtest.h>

#include "../life_game.h"
#include "support/counting_new.h"

// Left out until the mesh graph's link query (nav::MeshGraph::link_between through query::polys_near, asked by the
// walking inputs' link jump) and the contact pass's stable sort keep their room: those are the only sites left.
TEST(LoneAllocations, DISABLED_SteadyStepAllocatesNothing) {
  auto game = life_test::lone_game(16);
  for (int i = 0; i < 120 * 30; ++i) sim::tick(*game);
  counting_new::allocations = 0;
  counting_new::counting = true;
  for (int i = 0; i < 30; ++i) sim::tick(*game);
  counting_new::counting = false;
  EXPECT_EQ(counting_new::allocations, 0u);
}
