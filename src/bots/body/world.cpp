// The shared world's start-up: one scoped worker forces the level's graph cell and cover points, so that the
// navigation mesh is loaded or built (and cached) before the server's loop starts. The walk slot's search and the
// escape hints lock their own mutexes for the whole call.
#include "bots/body/world.h"

#include <cmath>

#include "nav/navmesh/tile_build.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/sim.h"

namespace body {

std::shared_ptr<BodyWorld> new_world(const sim::Level& level) {
  auto world = std::make_shared<BodyWorld>();
  navmesh::run_workers(1, [&] {
    query::world_query(world->graph, level);
    world->cover = cover::world_cover(level);
  });
  return world;
}

const PathGraph* nav_graph(const BodyWorld& world, const sim::BotView& view) {
  return query::world_query(world.graph, view.sim->level);
}

WayResult walk_way(BodyWorld& world, const sim::BotView& view, GroundPoint goal, const AreaFilter& filter,
                   std::span<const GroundPoint> avoid, bool keep_goal, std::vector<WorldPoint>& way) {
  way.clear();
  const PathGraph* graph = nav_graph(world, view);
  if (graph == nullptr) return WayResult::NoWay;
  const double ticks = std::round(view.time / static_cast<double>(view.dt));
  const uint64_t tick = ticks >= 0 && ticks < 1.8e19 ? static_cast<uint64_t>(ticks) : 0;
  const WayRequest request{.tick = tick, .key = view.player.value, .goal = goal, .filter = filter,
                           .allow_detour = true, .avoid = avoid, .keep_goal = keep_goal};
  std::lock_guard lock(world.walk_mutex);
  return graph->find_path_from_point(world.walk, request,
                                     {view.position.x, view.position.y - 1.0f, view.position.z}, way);
}

void add_escape_hint(BodyWorld& world, GroundPoint stuck, GroundPoint escape) {
  std::lock_guard lock(world.hints_mutex);
  if (world.hints.size() >= MAX_ESCAPE_HINTS) return;
  for (const EscapeHint& h : world.hints) {
    if (std::hypot(h.stuck[0] - stuck[0], h.stuck[1] - stuck[1]) < 2.0f) return;
  }
  world.hints.push_back({stuck, escape});
}

std::optional<EscapeHint> nearest_escape_hint(BodyWorld& world, GroundPoint point, float radius) {
  std::lock_guard lock(world.hints_mutex);
  std::optional<EscapeHint> best;
  float best_d = radius;
  for (const EscapeHint& h : world.hints) {
    const float d = std::hypot(h.stuck[0] - point[0], h.stuck[1] - point[1]);
    if (d < best_d) {
      best = h;
      best_d = d;
    }
  }
  return best;
}

}  // namespace body
