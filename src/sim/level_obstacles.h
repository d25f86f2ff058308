// The level's static obstacles and their grid: the builders behind the Level's one-time slots (declared in
// level_slots.h as sim::static_obstacle_build and sim::obstacle_grid), each run once on first use, on whatever thread
// asks first; concurrent first callers wait for that build. Both are read-only afterwards.
#pragma once

#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/obstacles.h"

namespace sim {

inline constexpr float OBSTACLE_GRID_MARGIN_M = 1.0f;

}  // namespace sim
