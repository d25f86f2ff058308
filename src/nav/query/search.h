// The path search over the query world: an A* search from polygon to polygon through the crossings, with costs in
// whole hundredths of a metre. Its scratch is reused from search to search: a generation stamp voids old nodes
// and extra costs, so beginning a search clears nothing, and a search cut off by its limit goes on where it
// stopped when asked again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "nav/query/query.h"

namespace query {

inline constexpr uint32_t NO_CROSSING = 0xFFFFFFFF;

// A start or a goal: a polygon and a point in or on it.
struct PolyPoint {
  uint32_t poly = 0;
  Point pos{};
};

struct SearchNode {
  uint32_t stamp = 0;             // the generation that wrote it; another one means unvisited
  uint32_t cost = 0;              // best known cost from the start [cm]
  uint32_t via = NO_CROSSING;     // the crossing it was reached through; none for the start and closed polygons
  Point pos{};                    // where the search entered the polygon
};

struct FrontierEntry {
  uint32_t priority = 0;  // cost + estimate, saturating [cm]
  uint32_t estimate = 0;  // [cm]
  uint32_t poly = 0;
};

struct ExtraCost {
  uint32_t stamp = 0;  // counts only in that generation
  uint32_t cost = 0;   // [cm]
};

// One way finder's scratch; each owns its own.
struct SearchState {
  std::vector<SearchNode> nodes;        // one per polygon once a search has begun
  std::vector<FrontierEntry> frontier;  // a heap, smallest (priority, estimate, polygon) on top
  std::vector<ExtraCost> extra;
  uint32_t generation = 0;
  uint32_t goal_poly = 0;
  Point goal_pos{};
  uint32_t start_poly = 0;
};

enum class SearchOutcome : uint8_t { Found, NoPath, LimitReached };
std::string_view name(SearchOutcome outcome);

struct PathResult {
  SearchOutcome outcome = SearchOutcome::NoPath;
  std::vector<Crossing> path;  // Found: the crossings in travel order; empty when start and goal share a polygon
  uint32_t expansions = 0;     // polygons expanded by this call
};

// The bots' way finder keeps 10 m away from the places it avoids.
inline constexpr float AVOID_RADIUS_M = 10.0f;

// Begins a search: every polygon within `avoid_radius` of an avoid point (x, z) is closed, except the goal's; the
// start polygon stays open.
void begin_search(SearchState& state, const NavQuery& q, const PolyPoint& start, const PolyPoint& goal,
                  std::span<const std::array<float, 2>> avoid, float avoid_radius);
// Adds to the cost of entering `poly` in the search begun last; calls for one polygon add up. A polygon beyond the
// mesh is ignored.
void add_cost(SearchState& state, uint32_t poly, uint32_t cost);
// Runs the search for at most `limit` expansions; after LimitReached a further call goes on.
PathResult find_path(SearchState& state, const NavQuery& q, uint32_t limit);
// The same into the caller's result, whose path list keeps its room from call to call.
void find_path(SearchState& state, const NavQuery& q, uint32_t limit, PathResult& result);

}  // namespace query
