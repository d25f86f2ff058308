// The tile workers on a 128 m level of hills with a scatter of boxes (16 tiles): one, four and zero requested
// workers give the same mesh, which its cache encoding gives back; a 1 × 1 grid with four workers has its one tile.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

#include "gamemaker/mesh_writer.h"
#include "nav/navmesh/tile_build.h"
#include "sim/collision_mesh.h"
#include "sim/obstacles.h"
#include "world/world.h"

namespace {

// The height h swings between 2 and 10, so h * 256 lies between 512 and 2560 and fits the 16-bit
// sample.
world::World hills(double size, uint64_t res) {
  world::World w;
  w.world_size = size;
  w.res = res;
  w.y_scale = 1;
  w.water_level = 3;
  w.heightmap.resize(res * res);
  for (uint64_t r = 0; r < res; ++r) {
    for (uint64_t c = 0; c < res; ++c) {
      const double h = 6 + 4 * std::sin(static_cast<double>(c) * 0.2) * std::cos(static_cast<double>(r) * 0.15);
      w.heightmap[r * res + c] = static_cast<uint16_t>(h * 256);
    }
  }
  return w;
}

std::vector<sim::Obstacle> boxes() {
  auto mesh =
      std::make_shared<const sim::CollisionMesh>(sim::collision_mesh(gamemaker::box_mesh({-3, -1, -2}, {3, 3, 2})));
  std::vector<sim::Obstacle> out;
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 0.7f;
    sim::Obstacle o{.template_name = "box", .meshes = {mesh}};
    o.rotation = {std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a)};
    o.position = {10.0f + static_cast<float>(i % 4) * 31.0f, 7, 12.0f + static_cast<float>(i / 4) * 37.0f};
    out.push_back(std::move(o));
  }
  return out;
}

// The mesh is taken by value, so the caller's keeps its stats; entries are reset, not removed.
navmesh::NavMesh without_times(navmesh::NavMesh m) {
  for (auto& s : m.stats) s = {};
  return m;
}

TEST(NavmeshWorkers, OneFourAndZeroWorkersBuildOneMesh) {
  const world::World w = hills(128, 64);
  const navmesh::Params params;
  const auto geometry = navmesh::gather_geometry(boxes(), params);
  ASSERT_EQ(geometry.size(), 12u);
  auto one = navmesh::build_tiles(w, geometry, params, 1);
  ASSERT_TRUE(one) << one.error();
  // 128 m in tiles of 32 m gives 4 a side.
  EXPECT_EQ(one->side, 4u);
  EXPECT_FALSE(one->seams.empty());
  EXPECT_TRUE(navmesh::check_invariants(*one));
  for (uint32_t workers : {4u, 0u}) {
    auto other = navmesh::build_tiles(w, geometry, params, workers);
    ASSERT_TRUE(other) << other.error();
    EXPECT_TRUE(without_times(*one).same_record(without_times(*other))) << workers << " workers";
    // The hashes are taken with the stats still in, so they must not vary with the times.
    EXPECT_EQ(navmesh::mesh_hash(*one), navmesh::mesh_hash(*other)) << workers << " workers";
  }
  auto back = navmesh::decode(navmesh::encode(*one));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->same_record(*one));
}

TEST(NavmeshWorkers, EveryWorkerRunsAndEachTileIsTakenOnce) {
  // Atomic, because several workers may add to it at once.
  std::atomic<int> ran{0};
  navmesh::run_workers(4, [&] { ++ran; });
  EXPECT_EQ(ran.load(), 4);
  ran = 0;
  // A request for zero workers still runs the job once.
  navmesh::run_workers(0, [&] { ++ran; });
  EXPECT_EQ(ran.load(), 1);

  const world::World w = hills(20, 10);  // one tile
  auto mesh = navmesh::build_tiles(w, {}, navmesh::Params{}, 4);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->side, 1u);
  EXPECT_EQ(mesh->stats.size(), 1u);
  // One entry more than there are tiles: the last closes the final tile's range.
  EXPECT_EQ(mesh->tile_first.size(), 2u);
}

}  // namespace
