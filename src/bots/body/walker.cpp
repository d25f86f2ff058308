// The walker's step: its gates, the idle pause, the destination tries, the island escape and crossing march of a
// team walk, the fallback straight walk and the following of the way. Distances are flat (x, z) unless a height is
// named; every draw comes from the bot's own stream, in the order the stages make them.
#include "bots/body/walker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "bots/body/ground_tests.h"
#include "bots/body/walk_helpers.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace walker {
namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr float NO_HEIGHT = std::numeric_limits<float>::quiet_NaN();

float flat(sim::Vec3 o, GroundPoint p) { return std::hypot(p[0] - o.x, p[1] - o.z); }

// The stages after the destination tries, in their order; each either answers the step or hands on.
struct Step {
  WalkerState& walker;
  const sim::BotView& view;
  uint64_t& rng;
  body::BodyWorld& world;
  const body::PathGraph* graph;
  sim::Vec3 own;
  double now;

  // A heading to follow for `hold` seconds; `mark` keeps the bot's place as its stuck point.
  std::optional<GroundPoint> commit(GroundPoint u, double hold, bool mark) {
    remember_heading(walker, u);
    walker.stuck_point = mark ? std::optional<GroundPoint>(GroundPoint{own.x, own.z}) : std::nullopt;
    walker.heading = u;
    walker.hold_until = now + hold;
    walker.anchor_at = now;
    walker.spot.reset();
    return std::nullopt;
  }

  // Island escape: true with the step's answer in `answer` when a heading was committed.
  bool escape(GroundPoint dest, std::optional<GroundPoint>& answer) {
    const std::optional<uint32_t> at = graph->island_at_point(foot_point(view));
    if (!at) return false;
    const uint32_t id = *at;
    if (id != 0 && (graph->island_at(dest[0], dest[1]) == id || graph->island_size(id) > OPEN_ISLAND_CELLS)) {
      return false;
    }
    const float angle = std::atan2(dest[1] - own.z, dest[0] - own.x);
    const ProbeContext probe = probe_context(view);
    if (id == 0 && open_cell_near(probe, *graph)) return false;

    // A swimmer off the mesh has no island to leave and no ground to probe: he swims straight for the
    // destination, where the water ends on the mesh's shore. Headings fanned round it would each be skipped as
    // recent in turn and send him back and forth across the water.
    if (id == 0 && swimming(view)) {
      const float d = flat(own, dest);
      if (d > 0.1f) {
        answer = commit({(dest[0] - own.x) / d, (dest[1] - own.z) / d}, 3.0, false);
        return true;
      }
    }

    if (const std::optional<body::EscapeHint> hint = body::nearest_escape_hint(world, {own.x, own.z}, HINT_REACH_M)) {
      const float d = std::max(flat(own, hint->stuck), 0.1f);
      if (d > 1.5f) {
        const GroundPoint u{(hint->stuck[0] - own.x) / d, (hint->stuck[1] - own.z) / d};
        if (!recent(walker, u) && probe_heading(probe, u, d)) {
          answer = commit(u, std::clamp(0.25f * d, 0.3f, 3.0f), false);
          return true;
        }
      } else {
        const float e = std::max(flat(own, hint->escape), 0.1f);
        const GroundPoint u{(hint->escape[0] - own.x) / e, (hint->escape[1] - own.z) / e};
        if (!recent(walker, u)) {
          answer = commit(u, 3.0, true);
          return true;
        }
      }
    }

    std::optional<GroundPoint> best;
    float best_length = 0;
    for (int i = 0; i < 32; ++i) {
      const int k = (i + 1) / 2;
      const float a = angle + static_cast<float>(i % 2 == 1 ? -k : k) * TWO_PI / 32.0f;
      const GroundPoint u{std::cos(a), std::sin(a)};
      if (recent(walker, u)) continue;
      for (int r = 4; r <= 14; r += 2) {
        const float rf = static_cast<float>(r);
        const std::optional<uint32_t> other = graph->island_at(own.x + rf * u[0], own.z + rf * u[1]);
        if (!other || *other == 0 || *other == id) continue;
        if (probe_heading(probe, u, rf)) {
          answer = commit(u, 3.0, true);
          return true;
        }
        break;
      }
      if (best_length < 14.0f && probe_heading(probe, u, 14.0f)) {
        best = u;
        best_length = 14.0f;
      } else if (!best && probe_heading(probe, u, 10.0f)) {
        best = u;
        best_length = 10.0f;
      }
    }
    if (best) {
      answer = commit(*best, 3.0, true);
      return true;
    }

    const float base = TWO_PI * draw(rng);
    for (int j = 0; j < 8; ++j) {
      const float a = base + static_cast<float>(j) * TWO_PI / 8.0f;
      const GroundPoint u{std::cos(a), std::sin(a)};
      if (recent(walker, u) || !probe_heading(probe, u, 4.0f)) continue;
      answer = commit(u, 1.5, false);
      return true;
    }
    return false;
  }

  // Crossing march toward dest over the bot's own island to the first point of another: true with the step's
  // answer when the march settled the way (or its search is pending).
  bool march(GroundPoint dest, std::optional<GroundPoint>& answer) {
    const WorldPoint foot = foot_point(view);
    std::optional<uint32_t> at = graph->island_at_point(foot);
    if (!at || *at == 0) at = graph->nearest_island(own.x, own.z);
    if (!at || *at == 0) return false;
    const uint32_t id = *at;
    const float length = flat(own, dest);
    if (!(length >= 4.0f) || graph->island_at(dest[0], dest[1]) == id) return false;
    const GroundPoint u{(dest[0] - own.x) / length, (dest[1] - own.z) / length};
    const float n = std::min(length, MARCH_LONGEST_M);
    GroundPoint last{own.x, own.z};
    for (int k = 0; static_cast<float>(k) <= n; ++k) {
      const float kf = static_cast<float>(k);
      const GroundPoint p{own.x + kf * u[0], own.z + kf * u[1]};
      const std::optional<uint32_t> here = graph->island_at_point({p[0], foot[1], p[1]});
      if (!here || *here == 0) continue;
      if (*here == id) {
        last = p;
        continue;
      }
      if (!can_cross(view, last, p)) return false;
      if (flat(own, last) > 4.0f) {
        const body::WayResult r = body::walk_way(world, view, last, body::AreaFilter{}, walker.avoid_points,
                                                 walker.team_walk != 0, walker.way);
        if (r == body::WayResult::NoWay) {
          walker.way.clear();
          return false;
        }
        if (r == body::WayResult::Pending) {
          answer = std::nullopt;
          return true;
        }
        walker.spot = last;
        walker.way.push_back({last[0], NO_HEIGHT, last[1]});
        answer = GroundPoint{walker.way.front()[0], walker.way.front()[2]};
        return true;
      }
      if (!can_cross(view, {own.x, own.z}, p)) return false;
      walker.spot = p;
      walker.way.push_back({p[0], NO_HEIGHT, p[1]});
      answer = p;
      return true;
    }
    return false;
  }

  std::optional<GroundPoint> follow() {
    const WorldPoint foot = foot_point(view);
    while (walker.way.size() >= 2) {
      const WorldPoint& p0 = walker.way.front();
      const float d0 = flat(own, {p0[0], p0[2]});
      if (!(d0 < 2.0f)) break;
      if (!std::isnan(p0[1]) && std::fabs(foot[1] - p0[1]) >= 1.5f) break;
      if (graph != nullptr && d0 >= 0.7f && !graph->reach_from_point(foot, {walker.way[1][0], walker.way[1][2]})) {
        break;
      }
      walker.way.erase(walker.way.begin());
    }
    if (walker.way.empty()) return std::nullopt;
    const GroundPoint t{walker.way.front()[0], walker.way.front()[2]};
    if (body::elevated_walk(view, own, t)) return t;
    add_dead_end(walker, t);
    walker.dead_end_at = now;
    walker.wake_at = now + WAIT_S;
    walker.spot.reset();
    walker.way.clear();
    return std::nullopt;
  }
};

}  // namespace

std::optional<GroundPoint> step(WalkerState& walker, const sim::BotView& view, uint64_t& rng, body::BodyWorld& world,
                                uint8_t mode, sim::Vec3 goal, float radius, uint8_t stay, uint8_t defend) {
  const double now = view.time;
  const body::PathGraph* graph = body::nav_graph(world, view);
  if (walker.pending_note) {
    const auto [from, to] = *walker.pending_note;
    walker.pending_note.reset();
    if (graph != nullptr) graph->note_segment(from, to);
  }
  if (walker.wake_at > now) return std::nullopt;
  if (walker.team_walk == 1 && walker.hold_until > now) return std::nullopt;

  const sim::Vec3 own = view.position;
  Step s{walker, view, rng, world, graph, own, now};
  bool idle_check = false;
  if (walker.spot) {
    if (flat(own, *walker.spot) < SPOT_REACHED_M) {
      walker.way.clear();
      idle_check = true;
    } else if (!walker.way.empty()) {
      return s.follow();
    } else {
      idle_check = true;
    }
  } else {
    walker.way.clear();
  }

  // The pause near the goal is a rest on the ground: a swimmer who reached a spot in the water goes on to the next
  // one. One whose spot lay in the shallows off the island stood there for the forty seconds of a long pause.
  if (idle_check && !swimming(view) && flat(own, {goal.x, goal.z}) < IDLE_NEAR_GOAL_M && draw(rng) < 0.2f) {
    const float pause = draw(rng) >= 0.02f ? log_normal(rng, 5.0f, 0.6f) : 30.0f + 15.0f * draw(rng);
    walker.wake_at = now + pause;
    walker.spot.reset();
    return std::nullopt;
  }

  const SpotContext spot{.probe = probe_context(view), .dead_ends = walker.dead_ends, .team_walk = walker.team_walk};
  const body::AreaFilter filter = spot_filter(spot);
  const sim::Vec3 f = facing(view);
  GroundPoint dest{};
  for (int t = 0; t < WAY_TRIES && walker.failed_ways < WAY_TRIES; ++t) {
    if (walker.retry_goal) {
      dest = *walker.retry_goal;
      walker.retry_goal.reset();
    } else {
      dest = pick_spot(rng, mode, stay, defend, goal, radius, own, f);
    }
    const bool far = walker.team_walk == 1 && flat(own, dest) > FAR_DESTINATION_M;
    const body::WayResult r = body::walk_way(world, view, dest, filter, walker.avoid_points, far, walker.way);
    if (r == body::WayResult::NoWay) {
      walker.way.clear();
      walker.failed_ways += 1;
      continue;
    }
    if (r == body::WayResult::Pending) {
      walker.retry_goal = dest;
      return std::nullopt;
    }
    walker.failed_ways = 0;
    walker.recent_headings.clear();
    if (walker.stuck_point && flat(own, *walker.stuck_point) > HINT_RECORDED_M) {
      body::add_escape_hint(world, *walker.stuck_point, {own.x, own.z});
    }
    walker.stuck_point.reset();
    break;
  }
  // Five destinations failed (in this step or since the last way): the fallbacks below, and a fresh count.
  if (walker.failed_ways >= WAY_TRIES) walker.failed_ways = 0;

  if (walker.way.empty() && walker.team_walk != 0 && graph != nullptr) {
    std::optional<GroundPoint> answer;
    if (s.escape(dest, answer) || s.march(dest, answer)) return answer;
  }

  if (!walker.way.empty()) {
    walker.spot = dest;
    walker.way.push_back({dest[0], NO_HEIGHT, dest[1]});
  } else if (body::ground_walk(view, own, dest)) {
    walker.spot = dest;
    walker.way.push_back({dest[0], NO_HEIGHT, dest[1]});
  } else {
    walker.wake_at = now + WAIT_S;
    walker.spot.reset();
    return std::nullopt;
  }
  return s.follow();
}

GroundPoint pick_spot(uint64_t& rng, uint8_t mode, uint8_t stay, uint8_t defend, sim::Vec3 goal, float radius,
                      sim::Vec3 own, sim::Vec3 facing) {
  float inner = 0, outer = 0;
  bool tight = false;
  if (mode != 0 && stay != 0) {
    inner = 0, outer = 0.6f * radius, tight = true;
  } else if (mode != 0) {
    inner = radius + 5.0f, outer = 30.0f, tight = defend != 0;
  } else if (defend != 0) {
    inner = 0, outer = 0.6f * radius, tight = true;
  } else if (draw(rng) >= 0.4f) {
    inner = 0.5f * radius, outer = 35.0f;
  } else {
    inner = 0, outer = radius;
  }
  GroundPoint p{};
  for (int t = 0; t < 8; ++t) {
    const float a = TWO_PI * draw(rng);
    const float s = inner + draw(rng) * (outer - inner);
    p = {goal.x + s * std::cos(a), goal.z + s * std::sin(a)};
    const bool ahead = (p[0] - own.x) * facing.x + (p[1] - own.z) * facing.z > 0.0f;
    if ((tight || ahead) && flat(own, p) > (tight ? 3.0f : 25.0f)) break;
  }
  return p;
}

bool swimming(const sim::BotView& view) {
  return view.sim != nullptr && view.position.y < static_cast<float>(view.sim->level.world.water_level) - SWIMMER_BELOW_M;
}

}  // namespace walker
