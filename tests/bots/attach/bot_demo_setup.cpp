// bot_demo_setup: the ctest fixtures of the shared demo game. "bot_demo" writes the game and its bot memory file
// under BOT_DEMO_DIR and warms the demo island's navigation caches (mesh and cover points) through the bots' shared
// world, so that the test programs with bots load them instead of building them each. "bot_demo_<copy>" warms the
// caches of one copy of the island under another name, once the game is written: each copy is a fixture of its own,
// so that a program on a copy waits only for its caches, and no two programs build the same caches at once.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "bots/body/world.h"
#include "gamemaker/level_copy.h"
#include "nav/cover/cover.h"
#include "sim/level_slots.h"
#include "support/bot_demo.h"

namespace {

void expect_warm_caches(const sim::Level& level) {
  const auto world = body::new_world(level);
  EXPECT_TRUE(query::world_query(world->graph, level)) << "the level has a navigation mesh";
  EXPECT_TRUE(cover::world_cover(level));
}

}  // namespace

TEST(BotDemo, GameAndCachesAreMade) {
  ASSERT_TRUE(bot_demo::make_game());
  expect_warm_caches(bot_demo::level());
}

// A copy's fixture name and its level's name.
using Copy = std::pair<std::string_view, std::string_view>;

class CopyCaches : public testing::TestWithParam<Copy> {};

TEST_P(CopyCaches, AreMade) {
  const auto level = bot_demo::load("conquest", GetParam().second);
  ASSERT_NE(level, nullptr);
  expect_warm_caches(*level);
}

INSTANTIATE_TEST_SUITE_P(BotDemoCopies, CopyCaches, testing::Values(Copy{"gc", gamemaker::DEMO_COPY_LEVEL}),
                         [](const testing::TestParamInfo<Copy>& info) { return std::string(info.param.first); });
