// The infantry grid and the navigation mesh on the demo level agree on what is walkable at 100 points: a lattice
// over the level and the walking course. Their rules differ on purpose (the grid's agent is 1 m wide and 30 degrees
// sure-footed, the mesh's 0.5 m and 38 degrees, and the grid keeps only what a seed reaches), so a few points may
// differ; each difference is printed with both answers. On the demo level four do, all on the course: the tower's
// top, the two platforms of the gap and the pit's floor are surfaces of the mesh (reached by its ladder, jump and
// escape links), while the grid blocks the cells under their sides (faces in its 0.4 to 2.0 m band) and so cuts
// off what lies inside, which no seed reaches.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "gamemaker/level_course.h"
#include "nav/navgen/navgen.h"
#include "nav/navmesh/cache.h"
#include "nav/navmesh/full_level.h"
#include "nav/navmesh/lookups.h"
#include "support/demo_game_suite.h"
#include "world/terrain.h"

namespace navgen {
namespace {

class NavgenMeshAgreement : public sim::testing::DemoGameSuite {};

TEST_F(NavgenMeshAgreement, TheInfantryGridAndTheMeshAgreeAtSampledPoints) {
  if (!navmesh_tests::FULL_DEMO_BUILDS) GTEST_SKIP() << "the demo level's full mesh takes minutes under the sanitizers";
  auto level = load("GPM_CQ");
  ASSERT_TRUE(level);
  auto mesh = navmesh::build(*level, navmesh::level_params(*level), 4);
  ASSERT_TRUE(mesh) << mesh.error();
  const uint64_t n = grid_side(*level);
  const auto grid = terrain_pass(*level, settings(*level, AgentKind::Infantry), 4);

  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 10; ++j) points.emplace_back(120 + 200 * i + 7 * j, 110 + 190 * j + 3 * i);
  }
  const auto& c = gamemaker::DEMO_COURSE;
  for (auto [dx, dz] : {std::pair{2.0, 2.0}, {-3.0, 2.0}, {6.0, 2.0}, {10.0, 2.0}, {12.5, 2.0}, {15.0, 2.0},
                        {22.1, 2.0}, {26.0, 2.0}, {32.0, 2.0}, {20.0, 12.0}}) {
    points.emplace_back(c.x_m + dx, c.z_m + dz);
  }
  ASSERT_EQ(points.size(), 100u);

  int agree = 0;
  for (const auto& [x, z] : points) {
    const auto ground = terrain::height_at(level->world, x, z);
    ASSERT_TRUE(ground);
    const bool grid_open = grid[static_cast<uint64_t>(z) * n + static_cast<uint64_t>(x)] == 0;
    const bool mesh_open = navmesh::nearest_poly(*mesh, static_cast<float>(x), static_cast<float>(ground->height_m),
                                                 static_cast<float>(z), 0.5f, 1.5f)
                               .has_value();
    if (grid_open == mesh_open) {
      ++agree;
    } else {
      fmt::print("grid and mesh differ at {}/{} (ground {:.2f} m): grid {}, mesh {}\n", x, z, ground->height_m,
                 grid_open ? "open" : "blocked", mesh_open ? "open" : "blocked");
    }
  }
  EXPECT_GE(agree, 90);
}

}  // namespace
}  // namespace navgen
