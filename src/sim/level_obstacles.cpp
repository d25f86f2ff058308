// The one-time builds of the level's static obstacles and obstacle grid: the builders of the Level's two slots.
#include "sim/level_obstacles.h"

#include <memory>

namespace sim {

std::shared_ptr<const std::vector<Obstacle>> static_obstacles(const Level& level) {
  return level.static_obstacles_.get(
      [&] { return std::make_shared<const std::vector<Obstacle>>(build_static_obstacles(level).obstacles); });
}

std::shared_ptr<const obstacle::ObstacleSet> obstacle_grid(const Level& level) {
  return level.obstacle_grid_.get([&] {
    return std::make_shared<const obstacle::ObstacleSet>(
        obstacle::build(*static_obstacles(level), OBSTACLE_GRID_MARGIN_M));
  });
}

void testing::preset_static_obstacles(const Level& level, std::vector<Obstacle> obstacles) {
  level.static_obstacles_.get(
      [&] { return std::make_shared<const std::vector<Obstacle>>(std::move(obstacles)); });
}

const std::vector<Obstacle>& static_obstacle_list(const Level& level) { return *static_obstacles(level); }

}  // namespace sim
