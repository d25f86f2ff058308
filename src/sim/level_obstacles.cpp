// The one-time builds of the level's static obstacles and obstacle grid.
#include "sim/level_obstacles.h"

#include <memory>

namespace sim {

std::shared_ptr<const std::vector<Obstacle>> static_obstacles(const Level& level) {
  return level.static_obstacles_.get(
      [&] { return std::make_shared<const std::vector<Obstacle>>(build_static_obstacles(level).obstacles); });
}

std::shared_ptr<const obstacle::ObstacleSet> obstacle_grid(const Level& level) {
  return level.obstacle_grid_.get([&] {
    auto obstacles = static_obstacles(level);
    return std::make_shared<const obstacle::ObstacleSet>(obstacle::build(*obstacles, OBSTACLE_GRID_MARGIN_M));
  });
}

}  // namespace sim
