// The bots' shared world of bodies: the one-time cells that both sides' controllers read, built during start-up.
// Until the way finding's graphs join it, it holds the navigation-mesh graph cell, the level's cover points and the
// cell of the bot memory's tolls; the graph and the cover points are forced before new_world returns, so that no
// first tick waits for them.
#pragma once

#include <memory>

#include "bots/api/memory.h"
#include "bots/body/mesh_graph.h"
#include "nav/cover/cover.h"

namespace sim {
struct Level;
}

namespace body {

struct BodyWorld {
  query::GraphCell graph;                          // the navigation mesh's path graph; none without a mesh
  std::shared_ptr<const cover::CoverPoints> cover;  // the level's cover points, forced with the graph
  memory::MemoryCell memory;                        // forced by the first bot that needs tolls
};

// The world of one game on `level` (which outlives it): the graph cell, then the cover points, forced on one
// scoped worker thread that this call waits for.
std::shared_ptr<BodyWorld> new_world(const sim::Level& level);

}  // namespace body
