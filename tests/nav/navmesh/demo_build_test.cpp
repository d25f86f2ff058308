// The demo level's mesh: built on one and on four workers, and loaded back from the cache file the second build
// wrote, it is the same record with the same hash. The hash is printed so that the Windows build's run can be
// compared with Linux's; the value below is the one both compute.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "full_level.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "nav/navmesh/cache.h"
#include "nav/navmesh/navmesh.h"
#include "support/demo_game_suite.h"

namespace {

using sim::testing::DemoGameSuite;

class NavmeshDemo : public DemoGameSuite {};

// The demo level's mesh hash (with its walking course), the same on Linux and under Wine.
constexpr uint64_t DEMO_MESH_HASH = 0x1b6eb7e8aed006d7ull;

TEST_F(NavmeshDemo, OneAndFourWorkersAndTheCacheGiveOneMesh) {
  if (!navmesh_tests::FULL_DEMO_BUILDS) GTEST_SKIP() << "the demo level's full build takes minutes under the sanitizers";
  auto level = load("GPM_CQ");
  ASSERT_TRUE(level);
  const navmesh::Params params = navmesh::level_params(*level);
  auto one = navmesh::build(*level, params, 1);
  ASSERT_TRUE(one) << one.error();
  gamemaker::TempFolder cache;
  auto saved = navmesh::load_or_build(*level, params, 4, cache.path());
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->state, navmesh::LoadState::Saved);
  auto loaded = navmesh::load_or_build(*level, params, 4, cache.path());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->state, navmesh::LoadState::Loaded);

  ASSERT_FALSE(one->polys.empty());
  EXPECT_EQ(one->tile_first.size(), uint64_t{one->side} * one->side + 1);
  EXPECT_EQ(one->side, 64u);  // 2048 m in tiles of 32 m
  EXPECT_FALSE(one->seams.empty());
  // The stage times differ from run to run; everything else is the same record.
  auto without_times = [](navmesh::NavMesh m) {
    for (auto& s : m.stats) s = {};
    return m;
  };
  EXPECT_TRUE(without_times(*one).same_record(without_times(saved->mesh)));
  EXPECT_TRUE(saved->mesh.same_record(loaded->mesh));
  EXPECT_EQ(saved->mesh.height_grid, loaded->mesh.height_grid);
  const uint64_t hash = navmesh::mesh_hash(*one);
  EXPECT_EQ(hash, navmesh::mesh_hash(saved->mesh));
  EXPECT_EQ(hash, navmesh::mesh_hash(loaded->mesh));
  fmt::print("demo level mesh: {} polygons, {} seams, mesh_hash {:016x}\n", one->polys.size(), one->seams.size(),
             hash);
  EXPECT_EQ(hash, DEMO_MESH_HASH);
}

}  // namespace
