// The bots' way search over the navigation mesh and what it is made of: placing a start that lies off the mesh or
// on another island, the string pulling that turns a corridor of crossings into corner points, and the search
// itself, sliced under a node budget per tick and queued in the caller's workspace between calls.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bots/body/mesh_graph.h"
#include "bots/body/way_workspace.h"

namespace nav {

using Portal = std::pair<Point, Point>;  // left, right; a point portal has both equal

// The corners of the way from `start` through the crossings to `end`, by the simple funnel in the ground plane:
// an edge crossing is the portal (a left, b right), an off-mesh crossing two point portals, a then b. The start
// is never among them and the end always last. `portals` is scratch; `corners` is cleared first.
void string_pull(const Point& start, std::span<const query::Crossing> crossings, const Point& end,
                 std::vector<Point>& corners, std::vector<Portal>& portals);

// The way points of a found path: the pulled corners, the start in front when it was moved, and the requested
// goal behind with an unknown height when the goal was moved. `way` is cleared first.
void build_way(body::NavWayPart& ws, std::span<const query::Crossing> path, const Point& start, const Point& goal,
               bool start_moved, bool goal_moved, body::GroundPoint requested_goal,
               std::vector<body::WorldPoint>& way);

// A polygon a replacement start may lie on, scored by its nearest point's ground distance from the reference plus
// four times their height difference.
using Candidate = body::StartCandidate;
// The polygons whose nearest point lies within 4 m of the reference's height, in their order, with their scores.
std::vector<Candidate> poly_candidates(std::span<const query::NearPoly> polys, const Point& reference);
// The same into the caller's list (emptied first).
void poly_candidates(std::span<const query::NearPoly> polys, const Point& reference, std::vector<Candidate>& out);
// The first of the candidates (in the caller's order) more than 1 m above the reference's height whose point the
// filter accepts, each one visited counting against `counter`.
std::optional<Candidate> raised_candidate(std::span<const Candidate> candidates, uint32_t counter,
                                          const Point& reference, const body::AreaFilter& filter);

// The node budget of a workspace: per tick, and for the first attempt within a call.
inline constexpr uint32_t TICK_NODES = 8000;
inline constexpr uint32_t FIRST_NODES = 2000;
// A goal on a smaller island moves onto the start's within this reach; a detour start lies within this one.
inline constexpr float GOAL_MOVE_M = 30.0f;
inline constexpr float DETOUR_M = 128.0f;

// The way from `start` (with its height when it has one) to the request's goal. Way: `way` holds the 3-D points
// after the start; Pending: asked again later with the same key and goal, the search goes on; NoWay otherwise.
body::WayResult find_way(body::NavWayPart& ws, const NavQuery& q, const body::WayRequest& request,
                         body::GroundPoint start, std::optional<float> start_y, std::vector<body::WorldPoint>& way);

}  // namespace nav
