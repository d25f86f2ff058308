// The way search over the grid: start and goal placed on free cells, a goal brought onto the start's region and a
// detour start on the goal's, then A* over 2 m cells with eight neighbours in slices of at most 40000 pops a tick
// per workspace (8000 in a call's first attempt), queued between calls as on the mesh, and the cell path thinned
// to way points by line of sight. Steps into water cost three times as much.
#include "bots/body/grid_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "bots/body/grid_internal.h"

namespace paths {

namespace {

using body::GridSearch;
using body::WayResult;

// A way keeps this far from every avoid point [m]; in cells, the disc that a search never enters.
constexpr float AVOID_M = 10.0f;
// Five cells of 2 m match AVOID_M. The two must change together, or smooth would judge avoid
// points by another distance than the search.
constexpr int64_t AVOID_CELLS = 5;
// The most free cells that free_cell_near puts to the filter. A filter may cast several lines per
// cell, as the walker's spot test does, so the count bounds the cost.
constexpr uint32_t NEAR_CANDIDATES = 200;
constexpr uint32_t DETOUR_CANDIDATES = 120;
// Serves both as the cost of a cell not yet met and as the generation at which the node stamps
// start over.
constexpr uint32_t UNREACHED = 0xFFFFFFFF;

// The standard heap keeps its largest element on top, so ordering by "later" brings up the lowest
// f. Ties go to the smaller h, nearer the goal, then to the lower cell index, which makes the pop
// order repeatable.
bool pops_later(const body::GridOpen& a, const body::GridOpen& b) {
  if (a.f != b.f) return a.f > b.f;
  if (a.h != b.h) return a.h > b.h;
  return a.cell > b.cell;
}

GroundPoint centre(Cell c) { return {(float(c.column) + 0.5f) * 2.0f, (float(c.row) + 0.5f) * 2.0f}; }

// A graph without water marks has an empty vector, and each of its cells reads as dry.
bool water_at(const GridGraph& g, uint32_t i) { return i < g.water.size() && g.water[i] != 0; }

// Whether a way may run straight between path cells a and b.
bool visible(const GridGraph& g, std::span<const uint32_t> path, size_t a, size_t b,
             std::span<const GroundPoint> avoid) {
  // Five parallel lines must be clear: the one between the centres and four shifted by 0.35 cells,
  // 0.7 m, on both axes. This gives the straight stretch some width, so it doesn't graze blocked
  // cells.
  const Cell ca = g.cell(path[a]), cb = g.cell(path[b]);
  const GroundPoint A{float(ca.column) + 0.5f, float(ca.row) + 0.5f};
  const GroundPoint B{float(cb.column) + 0.5f, float(cb.row) + 0.5f};
  if (!reach_cells(g, A, B)) return false;
  constexpr float o = 0.35f;
  const float offsets[4][2] = {{o, o}, {-o, o}, {o, -o}, {-o, -o}};
  for (const auto& d : offsets) {
    if (!reach_cells(g, {A[0] + d[0], A[1] + d[1]}, {B[0] + d[0], B[1] + d[1]})) return false;
  }
  const GroundPoint pa = g.way_point(path[a]), pb = g.way_point(path[b]);
  const float sx = pb[0] - pa[0], sz = pb[1] - pa[1];
  // The floor on the squared length keeps the division defined when both way points coincide; t is
  // then clamped to the stretch, so the distance is to the segment and not to the endless line.
  const float length2 = std::max(sx * sx + sz * sz, 0.001f);
  for (const GroundPoint& p : avoid) {
    const float t = std::clamp(((p[0] - pa[0]) * sx + (p[1] - pa[1]) * sz) / length2, 0.0f, 1.0f);
    if (std::hypot(p[0] - (pa[0] + sx * t), p[1] - (pa[1] + sz * t)) < AVOID_M) return false;
  }
  // The search pays extra for water and may have gone round it, so a shortcut must not lead
  // through water where the path between a and b is dry.
  if (!g.water.empty()) {
    for (size_t k = a; k <= b; ++k) {
      if (water_at(g, path[k])) return true;  // the path already crosses water here: the line may too
    }
    const float dx = B[0] - A[0], dz = B[1] - A[1];
    // Two samples per cell along the longer axis: a stretch of 6 columns and 2 rows gets 12, and
    // the end is tested separately after the loop.
    const auto n = std::max<int64_t>(int64_t(std::ceil(2.0f * std::max(std::fabs(dz), std::fabs(dx)))), 1);
    const auto cell_at = [&](float x, float z) {
      const auto c = std::clamp<int64_t>(int64_t(x), 0, int64_t(g.side) - 1);
      const auto r = std::clamp<int64_t>(int64_t(z), 0, int64_t(g.side) - 1);
      return g.index({c, r});
    };
    for (int64_t k = 0; k < n; ++k) {
      const float t = float(k) / float(n);
      if (water_at(g, cell_at(A[0] + dx * t, A[1] + dz * t))) return false;
    }
    if (water_at(g, cell_at(A[0] + dx, A[1] + dz))) return false;
  }
  return true;
}

struct Placed {
  Cell start, goal;
  bool start_moved = false, goal_moved = false;
};

// A failed search may only have been shut in by the avoid discs, so the request runs once more
// without them. The copy has no avoid points, so its own failure can't lead here again.
WayResult retry_without_avoid(body::GridWayPart& ws, const GridGraph& g, const body::WayRequest& request,
                              GroundPoint start, std::vector<GroundPoint>& way) {
  body::WayRequest again = request;
  again.avoid = {};
  return find_path(ws, g, again, start, way);
}

// When the goal was moved to another region, the path ends at the substitute cell, and the asked
// goal is added as a last point beyond it.
void finish(const GridGraph& g, const GridSearch& search, bool start_moved, bool goal_moved,
            const body::WayRequest& request, std::vector<GroundPoint>& way) {
  smooth(g, search.path, start_moved, request.avoid, way);
  if (goal_moved) way.push_back(request.goal);
}

// Works on the front of the queue only, and only for the asker who owns it; others get Pending
// until their job moves up. The queued search lives in ws.second, so first attempts of other
// askers in ws.first leave its progress intact.
WayResult serve(body::GridWayPart& ws, const GridGraph& g, const body::WayRequest& request, GroundPoint start,
                std::vector<GroundPoint>& way) {
  while (!ws.jobs.empty()) {
    body::WayJob& job = ws.jobs[0];
    // find_path renews the stamp on each call, so a job not asked for again is dropped. A job
    // stamped at tick 7 survives tick 8 and goes at tick 9, which keeps an asker who gave up from
    // blocking the queue.
    if (job.stamp + 1 < request.tick) {
      ws.jobs.remove(0);
      continue;
    }
    if (!body::serves(job, request.key, request.goal) || ws.spent >= TICK_POPS) return WayResult::Pending;
    // A job is set up only on reaching the front, because ws.second holds a single search at a
    // time.
    if (!job.started) {
      job.started = true;
      begin_search(ws.second, g, job.start_node, job.goal_node, job.avoid);
    }
    uint32_t pops = 0;
    const AstarOutcome outcome = astar(ws.second, g, TICK_POPS - ws.spent, pops);
    ws.spent += pops;
    switch (outcome) {
      case AstarOutcome::BudgetUsed: return WayResult::Pending;
      case AstarOutcome::Failed: {
        // Read before the removal, since job refers into the queue. The job must also be gone
        // before the retry, or find_path would find it and serve it again.
        const bool avoided = !job.avoid.empty();
        ws.jobs.remove(0);
        if (avoided) return retry_without_avoid(ws, g, request, start, way);
        return WayResult::NoWay;
      }
      case AstarOutcome::Found: {
        const bool start_moved = job.start_moved, goal_moved = job.goal_moved;
        ws.jobs.remove(0);
        finish(g, ws.second, start_moved, goal_moved, request, way);
        return WayResult::Way;
      }
    }
  }
  return WayResult::Pending;
}

}  // namespace

// The cost of the shortest way on an empty dry grid: 5 columns and 2 rows apart gives 50 + 8 = 58,
// the same as two diagonals at 14 and three straight steps at 10. Water only raises step costs, so
// this never overestimates.
uint32_t octile(Cell a, Cell b) {
  const auto dc = uint32_t(std::llabs(a.column - b.column)), dr = uint32_t(std::llabs(a.row - b.row));
  return 10 * std::max(dc, dr) + 4 * std::min(dc, dr);
}

// Prepares a search without wiping the nodes: raising the generation makes all older entries count
// as unreached. The array is refilled only when the grid's size differs or the generation has run
// to its limit.
void begin_search(GridSearch& search, const GridGraph& g, uint32_t start, uint32_t goal,
                  std::span<const GroundPoint> avoid) {
  const uint64_t n = g.side * g.side;
  if (search.nodes.size() != n || search.generation == UNREACHED) {
    search.nodes.assign(n, body::GridNode{});
    search.generation = 0;
  }
  ++search.generation;
  search.open.clear();
  search.path.clear();
  search.start = start;
  search.goal = goal;
  // A cost of 0 in the current generation can't be undercut, so astar never enters a cell marked
  // this way.
  const body::GridNode closed{.generation = search.generation, .g = 0, .parent = body::NO_PARENT};
  for (const GroundPoint& p : avoid) {
    const auto centre_cell = g.cell_of(p[0], p[1]);
    if (!centre_cell) continue;
    for (int64_t i = -AVOID_CELLS; i <= AVOID_CELLS; ++i) {
      for (int64_t j = -AVOID_CELLS; j <= AVOID_CELLS; ++j) {
        const Cell c{centre_cell->column + i, centre_cell->row + j};
        // The disc takes in offset (3, 4), as 9 + 16 = 25, but not (4, 4). A goal inside a disc,
        // unless it is also the start, can't be reached, so the search fails and the callers retry
        // without avoid points.
        if (i * i + j * j <= AVOID_CELLS * AVOID_CELLS && g.inside(c)) search.nodes[g.index(c)] = closed;
      }
    }
  }
  // For the start, cost 0 is the true cost, and the missing parent ends the walk back along the
  // path. It is pushed open even inside an avoid disc, so a way can lead out of one.
  search.nodes[start] = closed;
  const uint32_t h = octile(g.cell(start), g.cell(goal));
  search.open.push_back({.f = h, .h = h, .cell = start});
}

// Expands up to budget entries and can be called again after BudgetUsed, since the open heap and
// the nodes stay in search. pops reports what this call used, for the caller to charge to the
// tick.
AstarOutcome astar(GridSearch& search, const GridGraph& g, uint32_t budget, uint32_t& pops) {
  pops = 0;
  const Cell goal = g.cell(search.goal);
  while (pops < budget) {
    if (search.open.empty()) return AstarOutcome::Failed;
    std::pop_heap(search.open.begin(), search.open.end(), pops_later);
    const body::GridOpen top = search.open.back();
    search.open.pop_back();
    ++pops;
    // The goal is tested when popped and not when first reached, because a cheaper way to it may
    // still be waiting in the heap.
    if (top.cell == search.goal) {
      // Every parent was reached at a strictly lower cost, so the walk ends; the bound is a backstop.
      search.path.clear();
      for (uint32_t at = top.cell; at != body::NO_PARENT && search.path.size() <= search.nodes.size();
           at = search.nodes[at].parent) {
        search.path.push_back(at);
      }
      std::reverse(search.path.begin(), search.path.end());
      return AstarOutcome::Found;
    }
    // No closed set: an entry whose cell was since reached more cheaply expands with the cell's current cost.
    const Cell c = g.cell(top.cell);
    const uint32_t cost_here = search.nodes[top.cell].g;
    for (int k = 0; k < 8; ++k) {
      if (!grid_step(g, c, STEP_DX[k], STEP_DY[k])) continue;
      const Cell nc{c.column + STEP_DX[k], c.row + STEP_DY[k]};
      const uint32_t n = g.index(nc);
      // Water is charged on the cell entered: a diagonal step into it costs 42, while stepping out
      // onto dry ground costs the normal 10 or 14.
      const uint32_t step = STEP_COST[k] * (water_at(g, n) ? 3 : 1);
      const uint32_t next = cost_here + step;
      body::GridNode& node = search.nodes[n];
      const uint32_t known = node.generation == search.generation ? node.g : UNREACHED;
      if (next < known) {
        node = body::GridNode{.generation = search.generation, .g = next, .parent = top.cell};
        const uint32_t h = octile(nc, goal);
        search.open.push_back({.f = next + h, .h = h, .cell = n});
        std::push_heap(search.open.begin(), search.open.end(), pops_later);
      }
    }
  }
  return AstarOutcome::BudgetUsed;
}

// Thins the cell path greedily: from each anchor it jumps to the furthest cell its probes could
// see. The path's first cell is left out unless prepend_start is set, so a one-cell path otherwise
// gives no points.
void smooth(const GridGraph& g, std::span<const uint32_t> path, bool prepend_start, std::span<const GroundPoint> avoid,
            std::vector<GroundPoint>& out) {
  out.clear();
  const size_t n = path.size();
  if (prepend_start && n > 0) out.push_back(g.way_point(path[0]));
  size_t anchor = 0;
  while (anchor + 1 < n) {
    const size_t limit = std::min<size_t>(anchor + SMOOTH_REACH, n - 1);
    size_t last = anchor + 1;
    // Probes lie 2, 6, 10 … cells past the anchor, capped at limit, and the first one not seen
    // ends them. If 2 and 6 are visible and 10 is not, cell 6 becomes the next way point and
    // anchor. The direct neighbour needs no test, since the search already stepped there.
    size_t probe = std::min(anchor + 2, limit);
    while (probe < n && last < probe) {
      if (!visible(g, path, anchor, probe, avoid)) break;
      last = probe;
      probe = std::min(probe + 4, limit);
      if (last == limit) break;
    }
    out.push_back(g.way_point(path[last]));
    anchor = last;
  }
}

// A free asked cell is taken without asking the filter; only substitutes from rings 1 to 31 must
// pass it. None when no such cell turns up.
std::optional<Cell> free_cell_near(const GridGraph& g, Cell c, const body::AreaFilter& filter) {
  if (g.free(c)) return c;
  uint32_t candidates = 0;
  return walk_rings(g, c, 1, 31, [&](Cell at, int64_t, int64_t) {
    if (!g.free(at)) return RingVisit::Next;
    // The filter is asked about 200 free cells at most; the next free one ends the walk with none.
    if (candidates++ == NEAR_CANDIDATES) return RingVisit::Stop;
    return filter.accepts(centre(at)) ? RingVisit::Take : RingVisit::Next;
  });
}

// Starts at ring 0, so c itself is the answer when it already lies in the region.
std::optional<Cell> region_cell_near(const GridGraph& g, Cell c, uint32_t region) {
  return walk_rings(g, c, 0, 15, [&](Cell at, int64_t, int64_t) {
    return g.free(at) && g.regions[g.index(at)] == region ? RingVisit::Take : RingVisit::Next;
  });
}

std::optional<Cell> detour_start(const GridGraph& g, Cell c, uint32_t region, const body::AreaFilter& filter) {
  uint32_t candidates = 0;
  return walk_rings(g, c, 1, 64, [&](Cell at, int64_t dx, int64_t dy) {
    // Only every other cell, as on a chessboard, is considered, which spreads the limited filter
    // calls over a wider area. Comparing with != 0 also covers negative sums, whose remainder is
    // −1.
    if ((dx + dy) % 2 != 0 || g.regions[g.index(at)] != region) return RingVisit::Next;
    if (candidates++ == DETOUR_CANDIDATES) return RingVisit::Stop;
    return filter.accepts(centre(at)) ? RingVisit::Take : RingVisit::Next;
  });
}

// Continues the asker's queued search if there is one for this goal; otherwise places both ends,
// tries a short search at once and queues what that couldn't finish. way is cleared first, so it
// is empty on Pending and NoWay.
WayResult find_path(body::GridWayPart& ws, const GridGraph& g, const body::WayRequest& request, GroundPoint start,
                    std::vector<GroundPoint>& way) {
  way.clear();
  if (request.tick != ws.budget_tick) {
    ws.budget_tick = request.tick;
    ws.spent = 0;
  }
  // A NaN or outside start or goal has no way, also for the asker's queued search.
  if (!g.cell_of(start[0], start[1]) || !g.cell_of(request.goal[0], request.goal[1])) {
    ws.jobs.remove_key(request.key);
    return WayResult::NoWay;
  }
  if (const auto queued = ws.jobs.find(request.key, request.goal)) {
    ws.jobs[*queued].stamp = request.tick;
    return serve(ws, g, request, start, way);
  }
  // No job matches this goal, so whatever the same key still has queued is for an old one and is
  // dropped.
  ws.jobs.remove_key(request.key);

  const auto asked_start = g.cell_of(start[0], start[1]);
  if (!asked_start) return WayResult::NoWay;
  auto from = free_cell_near(g, *asked_start, request.filter);
  if (!from) return WayResult::NoWay;
  const auto asked_goal = g.cell_of(request.goal[0], request.goal[1]);
  if (!asked_goal) return WayResult::NoWay;
  auto to = free_cell_near(g, *asked_goal, body::AreaFilter{});
  if (!to) return WayResult::NoWay;
  const Cell placed_goal = *to;
  const uint32_t start_region = g.regions[g.index(*from)];
  // With keep_goal, a goal in a smaller region than the start's is moved into the start's region
  // if a cell lies within 15 rings. Otherwise it stays, and the detour below has to join the two.
  if (request.keep_goal && start_region != g.regions[g.index(*to)] &&
      g.region_sizes[g.regions[g.index(*to)]] < g.region_sizes[start_region]) {
    if (const auto moved = region_cell_near(g, *to, start_region)) to = moved;
  }
  const uint32_t goal_region = g.regions[g.index(*to)];
  if (g.regions[g.index(*from)] != goal_region) {
    if (!request.allow_detour) return WayResult::NoWay;
    // The start is moved into the goal's region, where the search can succeed. start_moved then
    // makes smooth emit that cell as the first way point.
    from = detour_start(g, *from, goal_region, request.filter);
    if (!from) return WayResult::NoWay;
  }
  const bool start_moved = !(*from == *asked_start);
  // Compared with the placed goal, not the asked one: a goal merely shifted off a blocked cell
  // doesn't get the asked point added to the way.
  const bool goal_moved = request.keep_goal && !(*to == placed_goal);
  const uint32_t start_cell = g.index(*from), goal_cell = g.index(*to);

  if (ws.spent < TICK_POPS) {
    begin_search(ws.first, g, start_cell, goal_cell, request.avoid);
    uint32_t pops = 0;
    // The smaller of the first-attempt limit and what is left of the tick: with 35000 pops spent,
    // 5000 remain.
    const AstarOutcome outcome = astar(ws.first, g, std::min(FIRST_POPS, TICK_POPS - ws.spent), pops);
    ws.spent += pops;
    switch (outcome) {
      case AstarOutcome::Found:
        finish(g, ws.first, start_moved, goal_moved, request, way);
        return WayResult::Way;
      case AstarOutcome::Failed:
        if (!request.avoid.empty()) return retry_without_avoid(ws, g, request, start, way);
        return WayResult::NoWay;
      case AstarOutcome::BudgetUsed: break;
    }
  }

  body::WayJob& job = ws.jobs.push_back();
  // The job outlives this call, so it holds its own copy of the avoid points. Its search starts
  // afresh in ws.second; the progress of the first attempt is not carried over.
  job.avoid.assign(request.avoid.begin(), request.avoid.end());
  job.key = request.key;
  job.goal = request.goal;
  job.start_node = start_cell;
  job.goal_node = goal_cell;
  job.stamp = request.tick;
  job.start_moved = start_moved;
  job.goal_moved = goal_moved;
  return serve(ws, g, request, start, way);
}

body::WayResult GridGraph::find_path(body::WayWorkspace& workspace, const body::WayRequest& request,
                                     GroundPoint start, std::vector<GroundPoint>& way) const {
  return paths::find_path(workspace.grid, *this, request, start, way);
}

// The search runs on ground points in the workspace's buffer, and each is then widened to a world
// point. The height is NaN because the grid knows none, so callers must not compute with it.
body::WayResult GridGraph::find_path_from_point(body::WayWorkspace& workspace, const body::WayRequest& request,
                                                body::WorldPoint start, std::vector<body::WorldPoint>& way) const {
  std::vector<GroundPoint>& points = workspace.grid.points;
  const WayResult result = paths::find_path(workspace.grid, *this, request, {start[0], start[2]}, points);
  way.clear();
  for (const GroundPoint& p : points) way.push_back({p[0], std::numeric_limits<float>::quiet_NaN(), p[1]});
  return result;
}

}  // namespace paths
