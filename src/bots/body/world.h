// The bots' shared world of bodies: the one-time cells that both sides' controllers read, built during start-up.
// Until the way finding's graphs join it, it holds the navigation-mesh graph cell, the level's cover points and the
// cell of the bot memory's tolls; the graph and the cover points are forced before new_world returns, so that no
// first tick waits for them. The walk slot and the escape hints stand in for the full world's until it lands.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "bots/api/memory.h"
#include "bots/body/mesh_graph.h"
#include "bots/body/way_workspace.h"
#include "nav/cover/cover.h"
#include "sim/bot_view.h"

namespace sim {
struct Level;
}

namespace body {

// A walker that had to choose an escape heading at `stuck` and later found a way from `escape`.
struct EscapeHint {
  GroundPoint stuck{};
  GroundPoint escape{};
};

inline constexpr size_t MAX_ESCAPE_HINTS = 64;

struct BodyWorld {
  query::GraphCell graph;                          // the navigation mesh's path graph; none without a mesh
  std::shared_ptr<const cover::CoverPoints> cover;  // the level's cover points, forced with the graph
  memory::MemoryCell memory;                        // forced by the first bot that needs tolls
  std::mutex hints_mutex;
  std::vector<EscapeHint> hints;                    // at most 64, shared by all walkers
  std::mutex walk_mutex;
  WayWorkspace walk;                                // searches of soldiers on foot
};

// The world of one game on `level` (which outlives it): the graph cell, then the cover points, forced on one
// scoped worker thread that this call waits for.
std::shared_ptr<BodyWorld> new_world(const sim::Level& level);

// The navigation-mesh graph (forcing its cell); none without a mesh.
const PathGraph* nav_graph(const BodyWorld& world, const sim::BotView& view);
// The walk slot's search from the bot's foot point to `goal`; NoWay without a graph.
WayResult walk_way(BodyWorld& world, const sim::BotView& view, GroundPoint goal, const AreaFilter& filter,
                   std::span<const GroundPoint> avoid, bool keep_goal, std::vector<WorldPoint>& way);
void add_escape_hint(BodyWorld& world, GroundPoint stuck, GroundPoint escape);
std::optional<EscapeHint> nearest_escape_hint(BodyWorld& world, GroundPoint point, float radius);

}  // namespace body
