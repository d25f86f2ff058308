// bot_demo_setup: the ctest fixtures of the shared demo game (tests/bots/attach/CMakeLists.txt). The game and its bot
// memory file are written under BOT_DEMO_DIR first; then the demo island's navigation caches (mesh and cover points)
// are warmed through the bots' shared world, and beside them those of each copy of the island under another name,
// so that the test programs with bots load them instead of building them each, and no two programs build the same
// caches at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "bots/body/world.h"
#include "gamemaker/level_copy.h"
#include "nav/cover/cover.h"
#include "nav/navmesh/cache.h"
#include "sim/level_slots.h"
#include "support/bot_demo.h"

namespace {

void expect_warm_caches(const sim::Level& level) {
  const auto world = body::new_world(level);
  EXPECT_TRUE(query::world_query(world->graph, level)) << "the level has a navigation mesh";
  EXPECT_TRUE(cover::world_cover(level));
}

// Whether a folder holds a file "<level>-...<suffix>".
bool holds_cache_of(const std::filesystem::path& folder, std::string_view level, std::string_view suffix) {
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(std::string(level) + "-") && name.ends_with(suffix)) return true;
  }
  return false;
}

void expect_caches_on_disk(std::string_view level) {
  const std::string game = bot_demo::game_folder().string();
  EXPECT_TRUE(holds_cache_of(navmesh::cache_dir(game), level, ".navmesh")) << level;
  EXPECT_TRUE(holds_cache_of(cover::cache_dir(game), level, ".cover")) << level;
}

}  // namespace

TEST(BotDemo, GameIsMade) { ASSERT_TRUE(bot_demo::make_game()); }

TEST(BotDemo, CachesAreMade) { expect_warm_caches(bot_demo::level()); }

// A copy's fixture name and its level's name.
using Copy = std::pair<std::string_view, std::string_view>;

class CopyCaches : public testing::TestWithParam<Copy> {};

TEST_P(CopyCaches, AreMade) {
  const auto level = bot_demo::load("conquest", GetParam().second);
  ASSERT_NE(level, nullptr);
  expect_warm_caches(*level);
}

// Both the island's caches and the copy's are there for the programs that load both.
TEST_P(CopyCaches, AreOnDisk) {
  expect_caches_on_disk(gamemaker::DEMO_LEVEL);
  expect_caches_on_disk(GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(BotDemoCopies, CopyCaches, testing::Values(Copy{"gc", gamemaker::DEMO_COPY_LEVEL},
                                                                Copy{"berlin", gamemaker::DEMO_BERLIN_LEVEL}),
                         [](const testing::TestParamInfo<Copy>& info) { return std::string(info.param.first); });
