// The obstacle grid: a uniform grid of 32 m cells over the obstacles' bounding circles in the ground plane,
// built once per level and read-only afterwards. Each cell lists its obstacles in increasing index, as one
// contiguous run of a single item array.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/obstacles.h"

namespace obstacle {

inline constexpr float CELL_M = 32.0f;
inline constexpr uint64_t MAX_CELLS_PER_AXIS = 4096;
inline constexpr float QUERY_WIDEN_M = 0.5f;  // a segment's column crossing is widened by this on x and z
// A circle that covers more cells than this (a sphere some 8 km across; no real object comes near) is kept in a
// list of its own that every query returns, so that a mod's absurd scale cannot make the grid hold billions of
// items.
inline constexpr uint64_t MAX_CELLS_PER_OBSTACLE = 65536;

struct ObstacleSet {
  float origin_x = 0;  // low corner of the grid [m]
  float origin_z = 0;
  uint64_t nx = 1;  // columns, along x [1, 4096]
  uint64_t nz = 1;  // rows, along z [1, 4096]
  std::vector<uint32_t> cell_starts{0, 0};  // nx·nz + 1 running sums; cell (ix, iz) is index ix·nz + iz
  std::vector<uint32_t> cell_items;         // obstacle indices
  std::vector<uint32_t> wide;               // obstacles over MAX_CELLS_PER_OBSTACLE cells, increasing
  uint64_t most_triangles = 0;              // the triangles of the largest collision mesh of a listed obstacle
};

// The grid over `obstacles`: those whose centre x, z and radius are finite, each circle widened by `margin_m`.
ObstacleSet build(std::span<const sim::Obstacle> obstacles, float margin_m);

// Clears `out` and fills it with the obstacles listed in the cells the segment from `start` to `start + delta`
// crosses (x and z only), ascending and without repeats; empty when an end's x or z is not finite.
void query(const ObstacleSet& set, sim::Vec3 start, sim::Vec3 delta, std::vector<uint32_t>& out);

// Gives `out` the room of the longest list a query of `set` can hold before its repeats go, so that a kept list
// takes it once and no later query allocates.
void give_query_room(const ObstacleSet& set, std::vector<uint32_t>& out);

}  // namespace obstacle
