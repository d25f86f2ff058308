// The level's static obstacles and their grid, each built once on first use, on whatever thread asks first;
// concurrent first callers wait for that build. Both are read-only afterwards and may be read from any thread.
// The slots' accessors, sim::static_obstacles and sim::obstacle_grid, are declared with the Level's slots.
#pragma once

#include <vector>

#include "sim/level.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/obstacles.h"

namespace sim {

inline constexpr float OBSTACLE_GRID_MARGIN_M = 1.0f;

// The content of the Level's slot `static_obstacles`.
const std::vector<Obstacle>& static_obstacle_list(const Level& level);

}  // namespace sim
