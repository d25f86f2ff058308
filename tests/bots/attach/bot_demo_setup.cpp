// bot_demo_setup: the ctest fixtures of the shared demo game (tests/bots/attach/CMakeLists.txt). The game and its bot
// memory file are written under BOT_DEMO_DIR first; then the demo island's navigation caches (mesh and cover points)
// are warmed through the bots' shared world, and beside them those of each copy of the island under another name,
// so that the test programs with bots load them instead of building them each, and no two programs build the same
// caches at once. A copy whose own cache key is the island's (its data is the island's under another name) gets the
// island's cache files under its name instead of a second build of the same mesh; its load then checks them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "base/files.h"
#include "base/platform.h"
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

// Writes the bytes of one cache file under another name; the fixture fails when it cannot read or write them.
void copy_cache_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  const auto bytes = base::read_file(from);
  ASSERT_TRUE(bytes) << from;
  ASSERT_TRUE(base::write_file_atomic(to, *bytes)) << to;
}

// The island's mesh and cover files under the copy's name, when the copy's key (over every input of the build, of
// which the level's name is none) is the island's: the island's mesh is then the mesh the copy's build would make,
// and its cover points are keyed by that mesh's hash. The island's caches are warm (the copy's fixture needs them).
void share_island_caches(const sim::Level& island, const sim::Level& copy) {
  const std::string game = bot_demo::game_folder().string();
  const auto mesh_dir = navmesh::cache_dir(game);
  const uint64_t key = navmesh::cache_key_value(island, navmesh::level_params(island));
  if (navmesh::cache_key_value(copy, navmesh::level_params(copy)) != key) return;
  const auto mesh = navmesh::world_navmesh(island);
  ASSERT_NE(mesh, nullptr);
  copy_cache_file(mesh_dir / navmesh::cache_file_name(island.world.level, key),
                  mesh_dir / navmesh::cache_file_name(copy.world.level, key));
  const uint64_t hash = navmesh::mesh_hash(*mesh);
  const auto cover_dir = cover::cache_dir(game);
  copy_cache_file(cover_dir / base::path_from_utf8(cover::file_name(island.world.level, hash)),
                  cover_dir / base::path_from_utf8(cover::file_name(copy.world.level, hash)));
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
  share_island_caches(bot_demo::level(), *level);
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
