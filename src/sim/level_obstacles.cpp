// The one-time builds of the level's static obstacles and obstacle grid.
#include "sim/level_obstacles.h"

#include <memory>

namespace sim {

const std::vector<Obstacle>& static_obstacle_list(const Level& level) {
  return *level.static_obstacles.get(
      [&] { return std::make_shared<const std::vector<Obstacle>>(static_obstacles(level)); });
}

const obstacle::ObstacleSet& obstacle_grid(const Level& level) {
  return *level.obstacle_grid.get([&] {
    return std::make_shared<const obstacle::ObstacleSet>(
        obstacle::build(static_obstacle_list(level), OBSTACLE_GRID_MARGIN_M));
  });
}

}  // namespace sim
