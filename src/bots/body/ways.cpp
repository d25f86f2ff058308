// The shared world's way searches: each forces the graph it needs, answers NoWay without locking anything when the
// level lacks it, and otherwise runs the graph's search in its slot's workspace with that slot's mutex held for the
// whole call. The walk slot carries the asking bot's side tolls; the others carry none.
#include "bots/body/world.h"

#include "sim/env_switches.h"
#include "sim/sim.h"

namespace body {
namespace {

// The tank grid where the level has one, else the mesh graph.
const PathGraph* drive_graph(const BodyWorld& world, const sim::BotView& view) {
  if (const PathGraph* tank = tank_grid(world, view)) return tank;
  return nav_graph(world, view);
}

// The side tolls of the view's side, once the team factory has set the toll scale; sides other than 1 and 2
// have none.
std::shared_ptr<const Tolls> side_tolls(const BodyWorld& world, const sim::BotView& view) {
  const float* scale = world.toll_scale.peek();
  if (!scale) return nullptr;
  const memory::MemoryTolls& tolls = memory::world_memory(world.memory, view, *scale);
  if (view.team == sim::Side::One) return tolls.sides[0];
  if (view.team == sim::Side::Two) return tolls.sides[1];
  return nullptr;
}

WayRequest request_of(const sim::BotView& view, GroundPoint goal, const AreaFilter& filter, bool allow_detour,
                      std::span<const GroundPoint> avoid, bool keep_goal) {
  return WayRequest{.tick = view_tick(view),
                    .key = view_key(view),
                    .goal = goal,
                    .filter = filter,
                    .allow_detour = allow_detour,
                    .avoid = avoid,
                    .keep_goal = keep_goal};
}

// A search from a point with its height, handed out as ground points in the same order.
WayResult ground_way_from(const PathGraph& graph, WayWorkspace& slot, const WayRequest& request, WorldPoint start,
                          std::vector<GroundPoint>& way) {
  std::vector<WorldPoint>& lifted = slot.lifted;
  const WayResult result = graph.find_path_from_point(slot, request, {start[0], start[1] - 1.0f, start[2]}, lifted);
  for (const WorldPoint& p : lifted) way.push_back({p[0], p[2]});
  return result;
}

}  // namespace

WayResult walk_way(BodyWorld& world, const sim::BotView& view, GroundPoint goal, const AreaFilter& filter,
                   std::span<const GroundPoint> avoid, bool keep_goal, std::vector<WorldPoint>& way) {
  way.clear();
  const PathGraph* graph = nav_graph(world, view);
  if (!graph) return WayResult::NoWay;
  std::shared_ptr<const Tolls> tolls = side_tolls(world, view);
  const WayRequest request = request_of(view, goal, filter, true, avoid, keep_goal);
  const WorldPoint start{view.position.x, view.position.y - 1.0f, view.position.z};
  std::lock_guard lock(world.walk_mutex);
  world.walk.nav.tolls = std::move(tolls);
  return graph->find_path_from_point(world.walk, request, start, way);
}

WayResult drive_way(BodyWorld& world, const sim::BotView& view, GroundPoint start, GroundPoint goal,
                    std::span<const GroundPoint> avoid, const AreaFilter& filter, std::vector<GroundPoint>& way) {
  way.clear();
  const PathGraph* graph = drive_graph(world, view);
  if (!graph) return WayResult::NoWay;
  const WayRequest request = request_of(view, goal, filter, true, avoid, false);
  std::lock_guard lock(world.drive_mutex);
  return graph->find_path(world.drive, request, start, way);
}

WayResult sapper_way(BodyWorld& world, const sim::BotView& view, GroundPoint start, GroundPoint goal,
                     std::span<const GroundPoint> avoid, bool keep_goal, std::vector<GroundPoint>& way) {
  way.clear();
  const PathGraph* graph = drive_graph(world, view);
  if (!graph) return WayResult::NoWay;
  const WayRequest request = request_of(view, goal, {}, false, avoid, keep_goal);
  std::lock_guard lock(world.drive_mutex);
  return graph->find_path(world.drive, request, start, way);
}

WayResult drive_way_from(BodyWorld& world, const sim::BotView& view, bool swim, WorldPoint start, GroundPoint goal,
                         std::span<const GroundPoint> avoid, bool keep_goal, std::vector<GroundPoint>& way) {
  way.clear();
  const WayRequest request = request_of(view, goal, {}, false, avoid, keep_goal);
  if (swim && sim::env_switches().nav_tanks) {
    if (const PathGraph* grid = swim_grid(world, view)) {
      std::lock_guard lock(world.swim_mutex);
      return ground_way_from(*grid, world.swim, request, start, way);
    }
  }
  const PathGraph* graph = drive_graph(world, view);
  if (!graph) return WayResult::NoWay;
  std::lock_guard lock(world.drive_mutex);
  return ground_way_from(*graph, world.drive, request, start, way);
}

}  // namespace body
