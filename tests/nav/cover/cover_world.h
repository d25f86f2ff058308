// A flat 64 m world at 10 m with one obstacle of closed boxes (in its own frame, placed at (20, 10, 20)), its
// obstacle grid, and the mesh built from it tile by tile with its height grid, as the level's build makes it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "gamemaker/mesh_writer.h"
#include "nav/navmesh/tile_build.h"
#include "sim/level_obstacles.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/obstacles.h"
#include "sim/segment_queries.h"
#include "support/box_world.h"
#include "world/world.h"

namespace cover_tests {

using box_world::boxes_at;
using box_world::flat_world;
using box_world::GROUND;

struct CoverWorld {
  explicit CoverWorld(const std::vector<gamemaker::Box>& boxes)
      : obstacles{boxes_at(20, 20, boxes)},
        grid(obstacle::build(obstacles, sim::OBSTACLE_GRID_MARGIN_M)),
        solid{world, obstacles, grid} {
    navmesh::Params params;
    params.with_links = false;
    auto built = navmesh::build_tiles(world, navmesh::gather_geometry(obstacles, params), params, 2);
    EXPECT_TRUE(built) << built.error();
    if (built) mesh = std::move(*built);
    mesh.height_grid = navmesh::height_grid(world);
  }
  world::World world = flat_world();
  std::vector<sim::Obstacle> obstacles;
  obstacle::ObstacleSet grid;
  sim::SolidWorld solid;
  navmesh::NavMesh mesh;
};

// A yard: a closed block 6 × 3 × 6 m with a low wall (1.2 m) beside it and a shelter roof on posts.
inline std::vector<gamemaker::Box> yard() {
  return {gamemaker::Box{{0, 0, 0}, {6, 3, 6}}, gamemaker::Box{{10, 0, 0}, {10.4f, 1.2f, 6}},
          gamemaker::Box{{0, 3.5f, 10}, {6, 3.8f, 14}}, gamemaker::Box{{0, 0, 10}, {0.3f, 3.5f, 10.3f}}};
}

}  // namespace cover_tests
