// The string pulling of a corridor into corner points and the candidates of a replacement start. The funnel's
// work is bounded by 16 steps per portal plus 64, so a corridor that keeps restarting still ends.
#include "bots/body/find_way.h"

#include <cmath>
#include <limits>

namespace nav {

namespace {

// Twice the signed area of the triangle in x and z, heights ignored. With p at the origin and q at
// z = 1, an r at x = 1 gives +1 and one at x = -1 gives -1, so the sign tells the side of the line
// p to q.
float triarea(const Point& p, const Point& q, const Point& r) {
  return (r[0] - p[0]) * (q[2] - p[2]) - (q[0] - p[0]) * (r[2] - p[2]);
}

// Near enough to count as one point of the way.
bool close(const Point& a, const Point& b) {
  return std::fabs(a[0] - b[0]) < 0.0001f && std::fabs(a[2] - b[2]) < 0.0001f && std::fabs(a[1] - b[1]) < 0.001f;
}

// Bitwise-near points stay distinct here, so a corner merely close to its neighbour is kept.
bool exactly(const Point& a, const Point& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void add_corner(std::vector<Point>& corners, const Point& p) {
  if (corners.empty() || !exactly(corners.back(), p)) corners.push_back(p);
}

}  // namespace

// Narrows a funnel from the apex through one portal after another. When one side would cross the
// other, the side crossed becomes a corner and the new apex.
void string_pull(const Point& start, std::span<const query::Crossing> crossings, const Point& end,
                 std::vector<Point>& corners, std::vector<Portal>& portals) {
  corners.clear();
  portals.clear();
  portals.push_back({start, start});
  for (const query::Crossing& c : crossings) {
    if (c.kind == query::CrossingKind::OffMesh) {
      // Two portals of no width pin the way to both ends of the link, so the pull cannot cut past
      // either.
      portals.push_back({c.a, c.a});
      portals.push_back({c.b, c.b});
    } else {
      portals.push_back({c.a, c.b});
    }
  }
  portals.push_back({end, end});

  const size_t n = portals.size();
  const size_t max_steps = 16 * n + 64;
  Point apex = start, left = start, right = start;
  size_t apex_at = 0, left_at = 0, right_at = 0;
  size_t steps = 0;
  for (size_t i = 1; i < n && steps < max_steps; ++i, ++steps) {
    const Point& left_i = portals[i].first;
    const Point& right_i = portals[i].second;
    if (triarea(apex, right, right_i) <= 0) {
      // The right side may tighten while it stays on its own side of the left one, or while the
      // funnel has no width at the apex yet.
      if (close(apex, right) || triarea(apex, left, right_i) > 0) {
        right = right_i;
        right_at = i;
      } else {
        add_corner(corners, left);
        apex = left;
        apex_at = left_at;
        right = left = apex;
        right_at = left_at = apex_at;
        // Goes back to the new apex's portal; the loop's increment resumes at the one after it,
        // and the step still counts.
        i = apex_at;
        continue;
      }
    }
    if (triarea(apex, left, left_i) >= 0) {
      if (close(apex, left) || triarea(apex, right, left_i) < 0) {
        left = left_i;
        left_at = i;
      } else {
        add_corner(corners, right);
        apex = right;
        apex_at = right_at;
        right = left = apex;
        right_at = left_at = apex_at;
        i = apex_at;
        continue;
      }
    }
  }
  std::erase_if(corners, [&](const Point& p) { return close(p, start); });
  // The loop never adds the end itself, so this closes the way, also when the step limit cut it
  // short or start and end coincide.
  if (corners.empty() || !exactly(corners.back(), end)) corners.push_back(end);
}

void build_way(body::NavWayPart& ws, std::span<const query::Crossing> path, const Point& start, const Point& goal,
               bool start_moved, bool goal_moved, body::GroundPoint requested_goal,
               std::vector<body::WorldPoint>& way) {
  string_pull(start, path, goal, ws.corners, ws.portals);
  way.clear();
  // The pulled corners leave out the start, so a replaced one has to be put in front.
  if (start_moved) way.push_back(start);
  way.insert(way.end(), ws.corners.begin(), ws.corners.end());
  if (goal_moved) {
    way.push_back({requested_goal[0], std::numeric_limits<float>::quiet_NaN(), requested_goal[1]});
  }
}

std::vector<Candidate> poly_candidates(std::span<const query::NearPoly> polys, const Point& reference) {
  std::vector<Candidate> out;
  poly_candidates(polys, reference, out);
  return out;
}

void poly_candidates(std::span<const query::NearPoly> polys, const Point& reference, std::vector<Candidate>& out) {
  out.clear();
  for (const query::NearPoly& near : polys) {
    const float rise = std::fabs(near.nearest[1] - reference[1]);
    // Written negated so that a NaN height is skipped too.
    if (!(rise <= 4.0f)) continue;
    const float d = std::hypot(near.nearest[0] - reference[0], near.nearest[2] - reference[2]);
    // Height weighs fourfold: 3 m away and 1 m up scores 7, like 7 m on the level.
    out.push_back(Candidate{.score = d + 4.0f * rise, .poly = near.poly, .pos = near.nearest});
  }
}

std::optional<Candidate> raised_candidate(std::span<const Candidate> candidates, uint32_t counter,
                                          const Point& reference, const body::AreaFilter& filter) {
  for (const Candidate& c : candidates) {
    if (counter == 0) break;
    // Each candidate looked at uses up the counter, also those that fail the tests.
    --counter;
    if (c.pos[1] > reference[1] + 1.0f && filter.accepts({c.pos[0], c.pos[2]})) return c;
  }
  return std::nullopt;
}

}  // namespace nav
