// Byte grids for the path graphs' tests, written as plans of text rows: row 0 first, '#' blocked, '~' water,
// anything else free. A fine plan gives one byte per character (1 m cells); a coarse plan gives a 2 × 2 block
// per character, so each character is one 2 m cell of the graph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bots/body/grid_graph.h"

namespace grid_tests {

struct Plan {
  std::vector<uint8_t> blocked;
  std::vector<uint8_t> water;
  uint64_t width = 0, height = 0;
  paths::ByteGrid grid() const { return {.cells = blocked, .width = width, .height = height}; }
};

inline Plan fine_plan(const std::vector<std::string>& rows) {
  Plan p;
  p.height = rows.size();
  p.width = rows.empty() ? 0 : rows[0].size();
  for (const std::string& row : rows) {
    for (const char c : row) {
      p.blocked.push_back(c == '#' ? 1 : 0);
      p.water.push_back(c == '~' ? 1 : 0);
    }
  }
  return p;
}

inline Plan coarse_plan(const std::vector<std::string>& rows) {
  std::vector<std::string> fine;
  for (const std::string& row : rows) {
    std::string doubled;
    for (const char c : row) doubled += std::string(2, c);
    fine.push_back(doubled);
    fine.push_back(doubled);
  }
  return fine_plan(fine);
}

// The graph of a coarse plan, as a shipped tank map gives it, with its water marked.
inline paths::GridGraph coarse_graph(const std::vector<std::string>& rows) {
  const Plan p = coarse_plan(rows);
  paths::GridGraph g = paths::build_graph(p.grid(), true, false);
  bool any_water = false;
  for (const uint8_t w : p.water) any_water = any_water || w != 0;
  if (any_water) paths::water_marks(g, p.water, p.width);
  return g;
}

}  // namespace grid_tests
