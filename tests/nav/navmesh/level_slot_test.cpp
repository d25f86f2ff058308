// The level's navigation mesh through its one-time slot: the game folder lies inside a scratch folder, so the
// cache goes to "cache/navmesh" beside it. Many first readers at once get one build and one shared mesh; a second
// level loaded from the same game finds the file and loads the same mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "full_level.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "nav/navmesh/cache.h"
#include "nav/navmesh/navmesh.h"
#include "sim/level.h"
#include "sim/level_slots.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<sim::Level> load(const fs::path& game) {
  auto loaded = sim::load_level(game.string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, "GPM_CQ",
                                [](std::string_view) { return std::optional<std::string>(); });
  EXPECT_TRUE(loaded) << loaded.error().text();
  return loaded ? std::move(*loaded) : nullptr;
}

TEST(NavmeshLevelSlot, BuiltOnceSavedBesideTheGameAndLoadedByTheNextRun) {
  if (!navmesh_tests::FULL_DEMO_BUILDS) GTEST_SKIP() << "the demo level's full build takes minutes under the sanitizers";
  gamemaker::TempFolder root;
  const fs::path game = root.path() / "Battlefield 1942";
  ASSERT_TRUE(gamemaker::make_demo_game(game));
  auto level = load(game);
  ASSERT_TRUE(level);

  std::vector<std::shared_ptr<const navmesh::NavMesh>> seen(6);
  {
    std::vector<std::jthread> readers;
    for (auto& s : seen) readers.emplace_back([&] { s = navmesh::world_navmesh(*level); });
  }
  ASSERT_TRUE(seen[0]);
  for (const auto& s : seen) EXPECT_EQ(s.get(), seen[0].get());
  EXPECT_TRUE(seen[0]->height_grid);
  EXPECT_TRUE(seen[0]->params.with_links);
  EXPECT_EQ(seen[0]->params.max_water_depth, 1.5f);  // the demo level sets no path-finding script

  const fs::path folder = root.path() / "cache" / "navmesh";
  const fs::path file = navmesh::cache_key(*level, seen[0]->params, folder);
  ASSERT_TRUE(fs::exists(file));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left";

  auto next_run = load(game);
  ASSERT_TRUE(next_run);
  auto loaded = navmesh::load_or_build(*next_run, navmesh::level_params(*next_run), 4, folder);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->state, navmesh::LoadState::Loaded);
  EXPECT_TRUE(loaded->mesh.same_record(*seen[0]));
}

}  // namespace
