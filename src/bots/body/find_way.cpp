// The way search over the navigation mesh: placing start and goal, the goal moved onto the start's island and the
// detour start on the goal's, then the polygon search in slices of at most 8000 expanded nodes a tick per
// workspace, of which a call's first attempt spends at most 2000. A search that does not finish waits in the
// workspace's queue; the queue serves one job at a time, oldest first, and drops a job nobody asked for in two
// ticks. A search that fails with avoid points is tried once more without them. A key has at most one job.
#include "bots/body/find_way.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <limits>

#include "base/list_room.h"
#include "nav/navmesh/lookups.h"

namespace nav {

namespace {

using body::GroundPoint;
using body::WayResult;
using body::WorldPoint;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// Placement of a start off the mesh with its height: the nearest polygons within this reach, among this many.
constexpr float START_REACH_M = 64.0f;
constexpr uint64_t START_COUNT = 200;
constexpr uint32_t DETOUR_FILTER_CALLS = 200;

bool same_point(const WorldPoint& a, const WorldPoint& b) {
  return std::bit_cast<uint32_t>(a[0]) == std::bit_cast<uint32_t>(b[0]) &&
         std::bit_cast<uint32_t>(a[1]) == std::bit_cast<uint32_t>(b[1]) &&
         std::bit_cast<uint32_t>(a[2]) == std::bit_cast<uint32_t>(b[2]);
}

// A start with its height that lies on no polygon: the nearest polygon whose surface lies 1.5 m below to 1 m
// above it, then 5 m below to 1 m above, and the filter accepts; else the nearest one the filter accepts.
std::optional<PolyPoint> place_raised_start(body::NavWayPart& ws, const NavQuery& q, GroundPoint start, float y,
                                            const body::AreaFilter& filter) {
  query::polys_near(q, start[0], start[1], START_REACH_M, START_COUNT, ws.near);
  for (const float below : {1.5f, 5.0f}) {
    for (const query::NearPoly& p : ws.near) {
      const float rise = p.nearest[1] - y;
      if (rise >= -below && rise <= 1.0f && filter.accepts({p.nearest[0], p.nearest[2]})) {
        return PolyPoint{.poly = p.poly, .pos = p.nearest};
      }
    }
  }
  return nearest_accepted(q, start[0], start[1], filter, ws.near);
}

// A start on the goal's island within 128 m: with a height, the candidates within 4 m of it by score, first those
// at most 1 m above it, then (among the first 200) those higher up.
std::optional<PolyPoint> detour_start(body::NavWayPart& ws, const NavQuery& q, GroundPoint start,
                                      std::optional<float> y, uint32_t island, const body::AreaFilter& filter) {
  if (!y) return nearest_on_island(q, start[0], start[1], island, DETOUR_M, filter, ws.near);
  const Point reference{start[0], *y, start[1]};
  query::polys_near_with(q, start[0], start[1], DETOUR_M, query::ALL, island, ws.near);
  std::vector<Candidate>& candidates = ws.candidates;
  poly_candidates(ws.near, reference, candidates);
  // By score; equal scores keep the lookup's order (ground distance, then polygon), which the comparison spells
  // out so that the plain sort, which needs no buffer, gives the stable order.
  auto distance = [&](const Candidate& c) { return std::hypot(c.pos[0] - start[0], c.pos[2] - start[1]); };
  std::sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score < b.score;
    const auto order = std::strong_order(distance(a), distance(b));
    return order != 0 ? order < 0 : a.poly < b.poly;
  });
  uint32_t calls = 0;
  for (const Candidate& c : candidates) {
    if (!(c.pos[1] <= *y + 1.0f)) continue;
    if (calls++ == DETOUR_FILTER_CALLS) break;
    if (filter.accepts({c.pos[0], c.pos[2]})) return PolyPoint{.poly = c.poly, .pos = c.pos};
  }
  const size_t first = std::min<size_t>(candidates.size(), DETOUR_FILTER_CALLS);
  const auto raised = raised_candidate(std::span(candidates).first(first), DETOUR_FILTER_CALLS, reference, filter);
  if (raised) return PolyPoint{.poly = raised->poly, .pos = raised->pos};
  return std::nullopt;
}

void prepare(query::SearchState& state, const body::NavWayPart& ws, const NavQuery& q, const PolyPoint& from,
             const PolyPoint& to, std::span<const GroundPoint> avoid) {
  query::begin_search(state, q, from, to, avoid, query::AVOID_RADIUS_M);
  apply_notes(q, state);
  if (ws.tolls) {
    for (const memory::Toll& toll : *ws.tolls) query::add_cost(state, toll.poly, toll.toll_cm);
  }
}

// A start with NaN or infinite parts, or a goal outside the mesh's square, has no way; the asker's job goes.
bool unplaceable(const NavQuery& q, GroundPoint start, std::optional<float> start_y, GroundPoint goal) {
  const float side_m = static_cast<float>(q.mesh->side) * navmesh::tile_size(q.mesh->params);
  const bool start_ok = std::isfinite(start[0]) && std::isfinite(start[1]) && (!start_y || std::isfinite(*start_y));
  const bool goal_ok = goal[0] >= 0 && goal[0] < side_m && goal[1] >= 0 && goal[1] < side_m;  // false for NaN
  return !start_ok || !goal_ok;
}

uint32_t island_of(const NavQuery& q, uint32_t poly) { return poly < q.island.size() ? q.island[poly] : 0; }
float area_of(const NavQuery& q, uint32_t island) {
  return island < q.island_area.size() ? q.island_area[island] : 0.0f;
}

WayResult without_avoid(body::NavWayPart& ws, const NavQuery& q, const body::WayRequest& request, GroundPoint start,
                        std::optional<float> start_y, std::vector<WorldPoint>& way) {
  body::WayRequest again = request;
  again.avoid = {};
  return find_way(ws, q, again, start, start_y, way);
}

// Step of the queue: the front job, when it is this request's, goes on with what is left of the tick's budget.
WayResult serve(body::NavWayPart& ws, const NavQuery& q, const body::WayRequest& request, GroundPoint start,
                std::optional<float> start_y, std::vector<WorldPoint>& way) {
  while (!ws.jobs.empty()) {
    body::WayJob& job = ws.jobs[0];
    if (job.stamp + 1 < request.tick) {
      ws.jobs.remove(0);
      continue;
    }
    if (!body::serves(job, request.key, request.goal) || ws.spent >= TICK_NODES) return WayResult::Pending;
    if (!job.started) {
      job.started = true;
      prepare(ws.second, ws, q, PolyPoint{.poly = job.start_node, .pos = job.start_pos},
              PolyPoint{.poly = job.goal_node, .pos = job.goal_pos}, job.avoid);
    }
    query::PathResult& result = ws.result;
    query::find_path(ws.second, q, TICK_NODES - ws.spent, result);
    ws.spent += result.expansions;
    switch (result.outcome) {
      case query::SearchOutcome::LimitReached: return WayResult::Pending;
      case query::SearchOutcome::NoPath: {
        const bool avoided = !job.avoid.empty();
        ws.jobs.remove(0);
        if (avoided) return without_avoid(ws, q, request, start, start_y, way);
        return WayResult::NoWay;
      }
      case query::SearchOutcome::Found: {
        const Point from = job.start_pos, to = job.goal_pos;
        const bool start_moved = job.start_moved, goal_moved = job.goal_moved;
        ws.jobs.remove(0);
        build_way(ws, result.path, from, to, start_moved, goal_moved, request.goal, way);
        return WayResult::Way;
      }
    }
  }
  return WayResult::Pending;
}

}  // namespace

namespace {

// The workspace's scratch lists take the room of the mesh on their first search: a corridor crosses each polygon at
// most once and a start's candidates are polygons, so no later search, however long, grows them.
void scratch_room(body::NavWayPart& ws, const navmesh::NavMesh& mesh) {
  const size_t polys = mesh.polys.size();
  if (ws.candidates.capacity() >= polys) return;
  base::ensure_room(ws.candidates, polys);
  base::ensure_room(ws.corners, polys + 2);
  base::ensure_room(ws.portals, 2 * polys + 2);
  base::ensure_room(ws.points, polys + 2);
  base::ensure_room(ws.result.path, polys);
}

}  // namespace

WayResult find_way(body::NavWayPart& ws, const NavQuery& q, const body::WayRequest& request, GroundPoint start,
                   std::optional<float> start_y, std::vector<WorldPoint>& way) {
  way.clear();
  scratch_room(ws, *q.mesh);
  if (request.tick != ws.budget_tick) {
    ws.budget_tick = request.tick;
    ws.spent = 0;
  }
  if (unplaceable(q, start, start_y, request.goal)) {
    ws.jobs.remove_key(request.key);
    return WayResult::NoWay;
  }
  if (const auto queued = ws.jobs.find(request.key, request.goal)) {
    ws.jobs[*queued].stamp = request.tick;
    return serve(ws, q, request, start, start_y, way);
  }
  ws.jobs.remove_key(request.key);
  if (ws.memo.tick != request.tick || ws.memo.key != request.key) {
    ws.memo = body::DetourMemo{.tick = request.tick, .key = request.key};
  }

  // The start.
  const navmesh::NavMesh& mesh = *q.mesh;
  PolyPoint from;
  bool start_moved = false;
  if (start_y) {
    if (const auto poly = locate_3d(q, {start[0], *start_y, start[1]})) {
      from = {.poly = *poly, .pos = navmesh::closest_point_on_poly(mesh, *poly, start[0], start[1])};
    } else if (const auto placed = place_raised_start(ws, q, start, *start_y, request.filter)) {
      from = *placed;
      start_moved = true;
    } else {
      return WayResult::NoWay;
    }
  } else if (const auto poly = query::locate(q, start[0], start[1])) {
    from = {.poly = *poly, .pos = navmesh::closest_point_on_poly(mesh, *poly, start[0], start[1])};
  } else if (const auto placed = nearest_accepted(q, start[0], start[1], request.filter, ws.near)) {
    from = *placed;
    start_moved = true;
  } else {
    return WayResult::NoWay;
  }
  const uint32_t located = from.poly;

  // The goal, moved onto the start's island when that one is the larger.
  auto to = nearest_accepted(q, request.goal[0], request.goal[1], {}, ws.near);
  if (!to) return WayResult::NoWay;
  bool goal_moved = false;
  const uint32_t start_island = island_of(q, from.poly);
  const uint32_t goal_island = island_of(q, to->poly);
  if (start_island != goal_island && area_of(q, start_island) > area_of(q, goal_island)) {
    if (const auto moved =
            nearest_on_island(q, request.goal[0], request.goal[1], start_island, GOAL_MOVE_M, {}, ws.near)) {
      to = moved;
      goal_moved = true;
    }
  }

  // Still apart: a start on the goal's island, unless the same detour failed already in this tick.
  if (island_of(q, from.poly) != island_of(q, to->poly)) {
    if (!request.allow_detour) return WayResult::NoWay;
    const WorldPoint memo_start{start[0], start_y.value_or(NaN), start[1]};
    const auto& data = request.filter.data;
    if (data && ws.memo.valid && same_point(ws.memo.start, memo_start) && ws.memo.goal_island == goal_island &&
        ws.memo.data == *data) {
      return WayResult::NoWay;
    }
    const auto detour = detour_start(ws, q, start, start_y, goal_island, request.filter);
    if (!detour) {
      if (data) {
        ws.memo.valid = true;
        ws.memo.start = memo_start;
        ws.memo.goal_island = goal_island;
        ws.memo.data = *data;
      }
      return WayResult::NoWay;
    }
    from = *detour;
  }
  if (from.poly != located) start_moved = true;

  // The first attempt, within this call.
  if (ws.spent < TICK_NODES) {
    prepare(ws.first, ws, q, from, *to, request.avoid);
    query::PathResult& result = ws.result;
    query::find_path(ws.first, q, std::min(FIRST_NODES, TICK_NODES - ws.spent), result);
    ws.spent += result.expansions;
    switch (result.outcome) {
      case query::SearchOutcome::Found:
        build_way(ws, result.path, from.pos, to->pos, start_moved, goal_moved, request.goal, way);
        return WayResult::Way;
      case query::SearchOutcome::NoPath:
        if (!request.avoid.empty()) return without_avoid(ws, q, request, start, start_y, way);
        return WayResult::NoWay;
      case query::SearchOutcome::LimitReached: break;
    }
  }

  // Queued, and served at once when it is the oldest job.
  body::WayJob& job = ws.jobs.push_back();
  job.avoid.assign(request.avoid.begin(), request.avoid.end());
  job.key = request.key;
  job.goal = request.goal;
  job.start_node = from.poly;
  job.start_pos = from.pos;
  job.goal_node = to->poly;
  job.goal_pos = to->pos;
  job.stamp = request.tick;
  job.start_moved = start_moved;
  job.goal_moved = goal_moved;
  return serve(ws, q, request, start, start_y, way);
}

}  // namespace nav
