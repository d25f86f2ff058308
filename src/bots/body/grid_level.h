// The level's two grid graphs for ground vehicles: the tank grid made from the level's tank path map, and the
// swim grid made from the tank navigation grid, whose water steps cost three times as much. Each is built once by
// the bots' shared world (on a warm-up thread or at first use) and then only read.
#pragma once

#include <memory>

#include "bots/body/grid_graph.h"

namespace sim {
struct Level;
}

namespace paths {

// None when the level has no tank path map (neither shipped nor generated). Partly blocked cells only for a
// shipped map.
std::unique_ptr<GridGraph> tank_graph(const sim::Level& level);
// None when no tank navigation grid can be made from that map.
std::unique_ptr<GridGraph> swim_graph(const sim::Level& level);

}  // namespace paths
