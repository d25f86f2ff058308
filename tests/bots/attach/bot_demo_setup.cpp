// bot_demo_setup: the ctest fixture "bot_demo". Writes the shared demo game and its bot memory file under
// BOT_DEMO_DIR and warms its navigation caches (mesh and cover points) through the bots' shared world, so that the
// test programs with bots load them instead of building them each.
#include <gtest/gtest.h>

#include "bots/body/world.h"
#include "nav/cover/cover.h"
#include "sim/level_slots.h"
#include "support/bot_demo.h"

TEST(BotDemo, GameAndCachesAreMade) {
  ASSERT_TRUE(bot_demo::make_game());
  const sim::Level& level = bot_demo::level();
  const auto world = body::new_world(level);
  EXPECT_TRUE(query::world_query(world->graph, level)) << "the demo level has a navigation mesh";
  EXPECT_TRUE(cover::world_cover(level));
}
