// The level's static obstacles and their grid, each built once on first use, on whatever thread asks first;
// concurrent first callers wait for that build. Both are read-only afterwards and may be read from any thread.
#pragma once

#include <vector>

#include "sim/level.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/obstacles.h"

namespace sim {

inline constexpr float OBSTACLE_GRID_MARGIN_M = 1.0f;

// The content of the Level's slot `static_obstacles`, built by sim::static_obstacles.
const std::vector<Obstacle>& static_obstacle_list(const Level& level);

// The content of the Level's slot `obstacle_grid`: the grid over exactly static_obstacle_list (built first).
const obstacle::ObstacleSet& obstacle_grid(const Level& level);

}  // namespace sim
