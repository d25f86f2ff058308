// The one-time builds of the level's static obstacles and obstacle grid.
#include "sim/level_obstacles.h"

#include <memory>

namespace sim {

std::shared_ptr<const StaticObstacleBuild> static_obstacle_build(const Level& level) {
  return level.static_obstacles_.get(
      [&] { return std::make_shared<const StaticObstacleBuild>(build_static_obstacles(level)); });
}

std::shared_ptr<const std::vector<Obstacle>> static_obstacles(const Level& level) {
  std::shared_ptr<const StaticObstacleBuild> build = static_obstacle_build(level);
  return std::shared_ptr<const std::vector<Obstacle>>(build, &build->obstacles);  // shares the build's lifetime
}

std::shared_ptr<const obstacle::ObstacleSet> obstacle_grid(const Level& level) {
  return level.obstacle_grid_.get([&] {
    auto obstacles = static_obstacles(level);
    return std::make_shared<const obstacle::ObstacleSet>(obstacle::build(*obstacles, OBSTACLE_GRID_MARGIN_M));
  });
}

}  // namespace sim
