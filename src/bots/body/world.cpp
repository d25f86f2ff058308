// The shared world's start-up and its small shared lists: the warm-up threads that force the graph cells before the
// server's loop starts, the escape hints, the sides' mine lists and the route-field cache, whose fields are flooded
// into storage made once (a miss allocates nothing after the first). Each list is read and written only under its
// own mutex, and no lock here is held while another is taken.
#include "bots/body/world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <thread>

#include "bots/body/grid_level.h"
#include "nav/cover/cover.h"
#include "sim/env_switches.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/sim.h"

namespace body {
namespace {

[[noreturn]] void stop(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::abort();
}

float ground_distance(GroundPoint a, GroundPoint b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

const PathGraph* force_tank(const BodyWorld& world, const sim::Level& level) {
  return world.tank.get([&] { return std::unique_ptr<PathGraph>(paths::tank_graph(level)); }).get();
}

const PathGraph* force_swim(const BodyWorld& world, const sim::Level& level) {
  return world.swim_grid.get([&] { return std::unique_ptr<PathGraph>(paths::swim_graph(level)); }).get();
}

MineList& mine_list(BodyWorld& world, uint32_t side, double round_started_at) {
  MineList& list = world.mines[side <= 1 ? 0 : 1];
  if (list.round_started_at < round_started_at) {
    list.points.clear();  // laid in an earlier round: those mines are gone
    list.round_started_at = round_started_at;
  }
  return list;
}

void make_route_room(BodyWorld& world) {
  world.routes.reserve(MAX_ROUTE_FIELDS);
  world.route_room.reserve(MAX_ROUTE_FIELDS);
  for (size_t i = 0; i < MAX_ROUTE_FIELDS; ++i) world.route_room.push_back(std::make_shared<DistanceField>());
}

// A field of the room that neither the cache nor any reader holds, to be flooded anew. When readers still hold
// every field outside the cache (a field dropped while another thread reads it), the first of those is left to
// them and a new field takes its place in the room. The routes mutex is held.
const std::shared_ptr<DistanceField>& unheld_field(BodyWorld& world) {
  for (const std::shared_ptr<DistanceField>& f : world.route_room) {
    if (f.use_count() == 1) {
      // The last reader let it go on another thread: see its reads done before the field is written.
      std::atomic_thread_fence(std::memory_order_acquire);
      return f;
    }
  }
  for (std::shared_ptr<DistanceField>& f : world.route_room) {
    const bool cached = std::any_of(world.routes.begin(), world.routes.end(),
                                    [&](const RouteField& r) { return r.field == f; });
    if (!cached) {
      f = std::make_shared<DistanceField>();
      return f;
    }
  }
  stop("route fields: every field of the room is in the cache");
}

}  // namespace

std::shared_ptr<BodyWorld> new_world(const sim::Level& level) {
  auto world = std::make_shared<BodyWorld>();
  world->hints.reserve(MAX_ESCAPE_HINTS);  // the first hint, minutes into a round, takes no room of its own
  warm_up(*world, level, sim::env_switches().nav_tanks);
  return world;
}

void warm_up(const BodyWorld& world, const sim::Level& level, bool gridswim) {
  std::atomic<bool> panicked{false};
  auto guarded = [&panicked](auto work) {
    return [&panicked, work] {
      try {
        work();
      } catch (...) {
        panicked = true;
      }
    };
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(3);
    try {
      threads.emplace_back(guarded([&] {
        query::world_query(world.graph, level);
        cover::world_cover(level);  // the level keeps them; this thread's reference goes at once
      }));
      threads.emplace_back(guarded([&] { force_tank(world, level); }));
      if (gridswim) threads.emplace_back(guarded([&] { force_swim(world, level); }));
    } catch (const std::system_error&) {
      stop("failed to spawn thread");
    }
  }  // every thread has ended here
  if (panicked) stop("a scoped thread panicked");
}

const PathGraph* nav_graph(const BodyWorld& world, const sim::BotView& view) {
  return query::world_query(world.graph, view.sim->level);
}

const PathGraph* tank_grid(const BodyWorld& world, const sim::BotView& view) {
  return force_tank(world, view.sim->level);
}

const PathGraph* swim_grid(const BodyWorld& world, const sim::BotView& view) {
  return force_swim(world, view.sim->level);
}

uint64_t view_tick(const sim::BotView& view) {
  const double ticks = std::round(view.time / static_cast<double>(view.dt));
  if (!(ticks > 0)) return 0;  // NaN too
  if (ticks >= 0x1p64) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(ticks);
}

uint64_t view_key(const sim::BotView& view) { return view.player.value; }

int32_t route_cell(float v) {
  const double cell = std::floor(static_cast<double>(v) / ROUTE_CELL_M);
  if (std::isnan(cell)) return 0;
  if (cell <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (cell >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(cell);
}

uint32_t radius_key(float radius) {
  const double r = std::round(static_cast<double>(radius));
  if (!(r > 0)) return 0;  // negative and NaN
  if (r >= std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(r);
}

void add_escape_hint(BodyWorld& world, GroundPoint stuck, GroundPoint escape) {
  std::lock_guard lock(world.hints_mutex);
  if (world.hints.size() >= MAX_ESCAPE_HINTS) return;
  for (const EscapeHint& h : world.hints) {
    if (ground_distance(h.stuck, stuck) < ESCAPE_HINT_SPACING_M) return;
  }
  world.hints.push_back({.stuck = stuck, .escape = escape});
}

std::optional<EscapeHint> nearest_escape_hint(BodyWorld& world, GroundPoint point, float radius) {
  std::lock_guard lock(world.hints_mutex);
  std::optional<EscapeHint> best;
  float best_m = radius;
  for (const EscapeHint& h : world.hints) {
    const float d = ground_distance(h.stuck, point);
    if (d < best_m) {
      best = h;
      best_m = d;
    }
  }
  return best;
}

void add_side_mine(BodyWorld& world, const sim::BotView& view, uint32_t side, GroundPoint point) {
  std::lock_guard lock(world.mines_mutex);
  mine_list(world, side, view.sim->round_started_at).points.push_back(point);
}

void side_mines(BodyWorld& world, const sim::BotView& view, uint32_t side, std::vector<GroundPoint>& out) {
  std::lock_guard lock(world.mines_mutex);
  const MineList& list = mine_list(world, side, view.sim->round_started_at);
  out.assign(list.points.begin(), list.points.end());
}

std::shared_ptr<const DistanceField> route_field(BodyWorld& world, const sim::BotView& view, GroundPoint destination,
                                                 float radius) {
  const PathGraph* graph = nav_graph(world, view);
  if (!graph) return nullptr;
  const int32_t cx = route_cell(destination[0]), cz = route_cell(destination[1]);
  const uint32_t key = radius_key(radius);
  std::lock_guard lock(world.routes_mutex);
  for (const RouteField& r : world.routes) {
    if (r.cell_x == cx && r.cell_z == cz && r.radius == key) return r.field;
  }
  const bool first = world.route_room.empty();
  if (first) make_route_room(world);
  if (world.routes.size() >= MAX_ROUTE_FIELDS) world.routes.erase(world.routes.begin());
  const std::shared_ptr<DistanceField>& field = unheld_field(world);
  graph->flood_from(destination[0], destination[1], radius, world.route_scratch, *field);
  if (first) {
    // Every field of the graph has the first one's size: the others get their room now, not at their first use.
    for (const std::shared_ptr<DistanceField>& f : world.route_room) f->reserve(field->size());
  }
  world.routes.push_back({.cell_x = cx, .cell_z = cz, .radius = key, .field = field});
  return field;
}

std::optional<float> route_cost(BodyWorld& world, const sim::BotView& view, GroundPoint from, GroundPoint to,
                                float radius) {
  const PathGraph* graph = nav_graph(world, view);
  if (!graph) return std::nullopt;
  const auto field = route_field(world, view, to, radius);
  if (!field) return std::nullopt;
  return graph->field_value(*field, from[0], from[1]);
}

std::optional<GroundPoint> route(BodyWorld& world, const sim::BotView& view, GroundPoint from, GroundPoint to,
                                 float radius, float stop_m) {
  const PathGraph* graph = nav_graph(world, view);
  if (!graph) return std::nullopt;
  const auto field = route_field(world, view, to, radius);
  if (!field) return std::nullopt;
  return graph->descend_field(*field, from[0], from[1], stop_m);
}

}  // namespace body
