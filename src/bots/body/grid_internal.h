// The grid graph's ring walk, shared by its lookups and its cell searches: the cells at Chebyshev distance d from
// a start, ring by ring, row by row from row − d to row + d and within a row from column − d to column + d (only
// the two end cells on the rows between).
#pragma once

#include <cstdint>
#include <optional>

#include "bots/body/grid_graph.h"

namespace paths {

enum class RingVisit : uint8_t { Next, Take, Stop };

// Calls visit(cell, dx, dy) for the cells inside the grid on rings first … last; the first Take is the answer,
// a Stop ends the walk with none.
template <class Visit>
std::optional<Cell> walk_rings(const GridGraph& g, Cell start, int64_t first, int64_t last, Visit&& visit) {
  for (int64_t d = first; d <= last; ++d) {
    for (int64_t dy = -d; dy <= d; ++dy) {
      const bool edge_row = dy == -d || dy == d;
      const int64_t step = edge_row || d == 0 ? 1 : 2 * d;
      for (int64_t dx = -d; dx <= d; dx += step) {
        const Cell c{start.column + dx, start.row + dy};
        if (!g.inside(c)) continue;
        switch (visit(c, dx, dy)) {
          case RingVisit::Next: break;
          case RingVisit::Take: return c;
          case RingVisit::Stop: return std::nullopt;
        }
      }
    }
  }
  return std::nullopt;
}

// The eight steps in the order floods and searches take them: the four straight ones, then the diagonals.
inline constexpr int STEP_DX[8] = {1, -1, 0, 0, 1, 1, -1, -1};
inline constexpr int STEP_DY[8] = {0, 0, 1, -1, 1, -1, 1, -1};
inline constexpr uint32_t STEP_COST[8] = {10, 10, 10, 10, 14, 14, 14, 14};

}  // namespace paths
