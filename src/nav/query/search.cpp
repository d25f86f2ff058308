// The path search's operations and the jump-link test. Ties are broken by whole numbers alone (estimate, then
// polygon index; crossings in list order), so a search gives the same way on every system.
#include "nav/query/search.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/list_room.h"
#include "base/thread_scratch.h"

namespace query {

namespace {

uint32_t estimate(const Point& from, const Point& goal) {
  return cost_of(std::hypot(goal[0] - from[0], goal[1] - from[1], goal[2] - from[2]));
}

// The heap's order: std::push_heap keeps the largest on top, so "larger" is the entry to pop later.
bool pops_later(const FrontierEntry& a, const FrontierEntry& b) {
  if (a.priority != b.priority) return a.priority > b.priority;
  if (a.estimate != b.estimate) return a.estimate > b.estimate;
  return a.poly > b.poly;
}

void push(std::vector<FrontierEntry>& frontier, FrontierEntry entry) {
  frontier.push_back(entry);
  std::push_heap(frontier.begin(), frontier.end(), pops_later);
}

// The polygon whose crossings hold crossing `index`: the last one whose range begins at or before it.
uint32_t owner(const NavQuery& q, uint32_t index) {
  const auto it = std::upper_bound(q.first.begin(), q.first.end(), index);
  return static_cast<uint32_t>(it - q.first.begin()) - 1;
}

void build_path(const SearchState& state, const NavQuery& q, std::vector<Crossing>& path) {
  path.clear();
  uint32_t at = state.goal_poly;
  // Each step goes to a polygon reached at a strictly lower cost, so the walk ends; the bound is a backstop.
  for (size_t steps = 0; state.nodes[at].via != NO_CROSSING && steps < state.nodes.size(); ++steps) {
    const uint32_t via = state.nodes[at].via;
    path.push_back(q.crossings[via]);
    at = owner(q, via);
  }
  std::reverse(path.begin(), path.end());
}

}  // namespace

std::string_view name(SearchOutcome outcome) {
  switch (outcome) {
    case SearchOutcome::Found: return "Found";
    case SearchOutcome::NoPath: return "NoPath";
    case SearchOutcome::LimitReached: return "LimitReached";
  }
  return "?";
}

void begin_search(SearchState& state, const NavQuery& q, const PolyPoint& start, const PolyPoint& goal,
                  std::span<const std::array<float, 2>> avoid, float avoid_radius) {
  const size_t n = q.mesh->polys.size();
  if (state.nodes.size() != n || state.generation == 0xFFFFFFFF) {
    state.nodes.assign(n, SearchNode{});
    state.generation = 0;
    // Stamps count again from 1: extra costs left from the last round of generations would come back to life.
    state.extra.assign(n, ExtraCost{});  // sized with the nodes, so that a first extra cost takes no room
  }
  ++state.generation;
  state.frontier.clear();
  const SearchNode closed{.stamp = state.generation, .cost = 0, .via = NO_CROSSING, .pos = start.pos};
  // The lookups' list is the thread's, not the finder's: each bot owns a finder, and one that first meets points
  // to avoid minutes into the round finds the room the thread's other finders made.
  struct NearTag {};
  std::vector<NearPoly>& nears = base::thread_scratch<std::vector<NearPoly>, NearTag>();
  // Room for every polygon of the mesh, given on every search: a thread's first point to avoid with more polygons
  // near it than any before, late in the round, then finds it.
  base::ensure_room(nears, n);
  for (const auto& point : avoid) {
    polys_near(q, point[0], point[1], avoid_radius, ALL, nears);
    for (const NearPoly& near : nears) {
      if (near.poly != goal.poly) state.nodes[near.poly] = closed;
    }
  }
  state.goal_poly = goal.poly;
  state.goal_pos = goal.pos;
  state.start_poly = start.poly;
  state.nodes[start.poly] = closed;
  const uint32_t e = estimate(start.pos, goal.pos);
  push(state.frontier, FrontierEntry{.priority = e, .estimate = e, .poly = start.poly});
}

void add_cost(SearchState& state, uint32_t poly, uint32_t cost) {
  if (state.extra.size() != state.nodes.size()) state.extra.assign(state.nodes.size(), ExtraCost{});
  if (poly >= state.extra.size()) return;
  ExtraCost& entry = state.extra[poly];
  const uint32_t sum = entry.stamp == state.generation ? add_cost_saturated(cost, entry.cost) : cost;
  entry = ExtraCost{.stamp = state.generation, .cost = sum};
}

PathResult find_path(SearchState& state, const NavQuery& q, uint32_t limit) {
  PathResult result;
  find_path(state, q, limit, result);
  return result;
}

void find_path(SearchState& state, const NavQuery& q, uint32_t limit, PathResult& result) {
  result.outcome = SearchOutcome::NoPath;
  result.path.clear();
  result.expansions = 0;
  if (limit == 0) {
    result.outcome = SearchOutcome::LimitReached;
    return;
  }
  const navmesh::NavMesh& mesh = *q.mesh;
  while (!state.frontier.empty()) {
    std::pop_heap(state.frontier.begin(), state.frontier.end(), pops_later);
    const FrontierEntry top = state.frontier.back();
    state.frontier.pop_back();
    const SearchNode node = state.nodes[top.poly];
    if (add_cost_saturated(node.cost, top.estimate) != top.priority) continue;  // a stale entry
    ++result.expansions;
    if (top.poly == state.goal_poly) {
      result.outcome = SearchOutcome::Found;
      build_path(state, q, result.path);
      return;
    }
    for (uint32_t k = q.first[top.poly]; k < q.first[top.poly + 1]; ++k) {
      const Crossing& c = q.crossings[k];
      Point arrive;
      float step_m;
      if (c.kind == CrossingKind::OffMesh) {
        arrive = c.b;
        step_m = std::hypot(c.a[0] - node.pos[0], c.a[1] - node.pos[1], c.a[2] - node.pos[2]) +
                 std::hypot(c.b[0] - c.a[0], c.b[2] - c.a[2]) + link_extra(mesh.links[c.link]);
      } else {
        arrive = Point{(c.a[0] + c.b[0]) * 0.5f, (c.a[1] + c.b[1]) * 0.5f, (c.a[2] + c.b[2]) * 0.5f};
        step_m = std::hypot(arrive[0] - node.pos[0], arrive[1] - node.pos[1], arrive[2] - node.pos[2]);
      }
      const uint32_t t = c.to;
      const uint32_t extra =
          t < state.extra.size() && state.extra[t].stamp == state.generation ? state.extra[t].cost : 0;
      const uint32_t cost = add_cost_saturated(add_cost_saturated(node.cost, cost_of(step_m)), extra);
      const uint32_t known = state.nodes[t].stamp == state.generation ? state.nodes[t].cost : NO_WAY;
      if (cost < known) {
        state.nodes[t] = SearchNode{.stamp = state.generation, .cost = cost, .via = k, .pos = arrive};
        const uint32_t h = estimate(arrive, state.goal_pos);
        push(state.frontier, FrontierEntry{.priority = add_cost_saturated(cost, h), .estimate = h, .poly = t});
      }
    }
    if (result.expansions == limit) {
      result.outcome = SearchOutcome::LimitReached;
      return;
    }
  }
  result.outcome = SearchOutcome::NoPath;
}

bool filter_near(const NavQuery& q, const Point& a, const Point& b) {
  if (std::isnan(b[1])) return false;
  const navmesh::NavMesh& mesh = *q.mesh;
  std::array<NearPoly, 6> nearest;
  const size_t found = nearest_few(q, a[0], a[2], 1.2f, nearest);
  for (const NearPoly& near : std::span(nearest).first(found)) {
    if (!(std::fabs(near.nearest[1] - a[1]) < 1.5f)) continue;
    for (uint32_t k = q.first[near.poly]; k < q.first[near.poly + 1]; ++k) {
      const Crossing& c = q.crossings[k];
      if (c.kind != CrossingKind::OffMesh || mesh.links[c.link].kind != navmesh::LinkKind::Jump) continue;
      const bool lands = std::hypot(c.b[0] - b[0], c.b[2] - b[2]) < 0.3f && std::fabs(c.b[1] - b[1]) < 0.5f;
      const bool takes_off = std::hypot(c.a[0] - a[0], c.a[2] - a[2]) < 1.2f && std::fabs(c.a[1] - a[1]) < 0.6f;
      if (lands && takes_off) return true;
    }
  }
  return false;
}

}  // namespace query
