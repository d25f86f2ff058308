// The ground-vehicle driver's tick: the fight pause, arrival, the side's mines, the way search (water way, drive
// way with its eight side goals, shore detour), pruning and the blocked test, mates ahead, the stall's back-out and
// the steering. Way points are kept as world points with an unknown height.
#include "bots/individual/driver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "bots/api/views.h"
#include "bots/body/ground_tests.h"
#include "bots/individual/fire_state.h"
#include "sim/env_switches.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace driver {

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr double DEG = 57.29578;

float flat(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); }

// Restarting the stall clock makes a wanted stop not count as a stall. Without it, a pause longer
// than BACK_OUT_S would end with the vehicle reversing. Nothing is appended to the inputs.
void stop_still(life::VehicleState& state, life::WalkRecord& walk, double t) {
  walk.mark_at = t;
  state.stuck_since.reset();
}

// Replaces the whole way. A ground point {x, z} becomes {x, NaN, z}, so readers here take only
// elements 0 and 2; any arithmetic on the height would give NaN.
void take_ground_way(const std::vector<GroundPoint>& ground, std::vector<body::WorldPoint>& way) {
  way.clear();
  for (const GroundPoint& p : ground) way.push_back({p[0], NaN, p[1]});
}

// The graph of the reach tests: the swim grid when it is used, else the graph the drive ways run on.
const body::PathGraph* reach_graph(const body::BodyWorld& world, const sim::BotView& view, bool swim) {
  if (swim) return body::swim_grid(world, view);
  if (const body::PathGraph* tank = body::tank_grid(world, view)) return tank;
  return body::nav_graph(world, view);
}

}  // namespace

// The margin lets shallow cells and a low bank count as water: with the water level at 10, terrain
// at 11.9 passes and at 12 fails. A point without a terrain height fails too.
bool water_ok(const body::AreaFilter& filter, GroundPoint p) {
  const auto& level = *static_cast<const sim::Level*>(filter.context);
  const std::optional<float> h = body::terrain_height(level, p[0], p[1]);
  return h && static_cast<float>(level.world.water_level) + 2.0f > *h;
}

body::AreaFilter water_filter(const sim::Level& level) {
  // The filter keeps only the level's address, so the level must outlive every use of the filter.
  return body::AreaFilter{.test = &water_ok, .context = &level};
}

GroundPoint mine_clear_goal(GroundPoint driver, GroundPoint goal, std::span<const GroundPoint> mines) {
  const float ux = driver[0] - goal[0], uz = driver[1] - goal[1];
  const float length = std::hypot(ux, uz);
  // The negated comparison also catches a NaN length, so the division below never sees zero or
  // NaN.
  if (!(length > 0) || !std::isfinite(length)) return goal;
  const float dx = ux / length, dz = uz / length;
  float step = 0;  // along the line toward the driver [m]
  for (const GroundPoint& m : mines) {
    const float wx = goal[0] - m[0], wz = goal[1] - m[1];
    const float w2 = wx * wx + wz * wz;
    if (!(w2 < MINE_DISC_M * MINE_DISC_M)) continue;
    // The far root of |goal + s (dx, dz) - m| = MINE_CLEAR_M; the goal lies inside that circle, so it is real.
    const float along = wx * dx + wz * dz;
    // With the driver at (100, 0), the goal at (0, 0) and a mine at (5, 0), along is -5 and w2 is
    // 25, so the step is 5 + 13 = 18 and the goal moves to (18, 0), 13 m from the mine. Past its
    // far root the line only leads further away from a circle, so the largest step clears each
    // mine that held the goal.
    step = std::max(step, -along + std::sqrt(along * along - w2 + MINE_CLEAR_M * MINE_CLEAR_M));
  }
  step = std::min(step, length);
  return {goal[0] + dx * step, goal[1] + dz * step};
}

ShoreSample shore_sample(const sim::Level& level, GroundPoint from, GroundPoint to) {
  ShoreSample out;
  const float o = flat(from[0], from[1], to[0], to[1]);
  if (!std::isfinite(o)) return out;
  const float water = static_cast<float>(level.world.water_level);
  // Clamped before the cast: a huge finite length would not fit the count.
  const double wanted = std::clamp(std::ceil(static_cast<double>(o) / SHORE_SAMPLE_M), 1.0,
                                   static_cast<double>(MAX_SHORE_SAMPLES));
  const auto n = static_cast<uint64_t>(wanted);
  // Neither end point is sampled. A 35 m line gives n = 4 and samples at 8.75, 17.5 and 26.25 m; a
  // line of 10 m or less gives n = 1 and finds no water.
  for (uint64_t i = 1; i < n; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(n);
    const float x = from[0] + (to[0] - from[0]) * f, z = from[1] + (to[1] - from[1]) * f;
    const std::optional<float> h = body::terrain_height(level, x, z);
    if (h && *h < water - 1.5f) {
      // One step back from the first wet sample. When that is already sample 1, the shore is the
      // start point itself, which the caller's SHORE_MIN_M test then turns down.
      const float back = static_cast<float>(i - 1) / static_cast<float>(n);
      out.water = true;
      out.shore = {from[0] + (to[0] - from[0]) * back, from[1] + (to[1] - from[1]) * back};
      return out;
    }
  }
  return out;
}

// Each step may end the tick early, which leaves the inputs without yaw and throttle. The way and
// the walk record carry over between ticks, and clearing walk.valid is how a step asks for a new
// search in the next tick's step 6.
void drive(life::VehicleState& state, const sim::BotView& view, const sim::SeatView& seat,
           std::vector<sim::ControlInput>& out, const DriveParts& parts, bool engaged, const Objective& objective) {
  const double t = view.time;
  const sim::Level& level = view.sim->level;
  life::WalkRecord& walk = parts.walk;
  std::vector<body::WorldPoint>& way = parts.way;
  const sim::Vec3 p = seat.position;
  const GroundPoint g = objective.point;
  const float o = flat(p.x, p.z, g[0], g[1]);
  const float water = static_cast<float>(level.world.water_level);

  // 1. The fight pause.
  if (engaged) {
    const float u1 = parts.random.uniform();
    const float chance = parts.tuning.keep_vehicles ? (o <= 150.0f ? 0.006f : 0.002f) : 0.02f;
    // The draw comes before the hold test, so a hit during a running pause sets a new end for it.
    if (u1 < chance) walk.hold_until = t + 2.0 + 6.0 * static_cast<double>(parts.random.uniform());
  }
  if (t < walk.hold_until) return stop_still(state, walk, t);

  // 3. Arrival.
  float arrive = ARRIVE_M;
  if (objective.kind == OBJECTIVE_FLAG && parts.tuning.settle_time <= 0) {
    // A flag of radius 20 gives 12 m; one of radius 50 would give 30 and is cut to 25.
    arrive = std::min(FLAG_ARRIVE_SHARE * objective.radius, ARRIVE_M);
  }
  if (o < arrive) return stop_still(state, walk, t);

  // 4. The side's mines.
  body::side_mines(parts.world, view, static_cast<uint32_t>(view.team), state.mines);
  // A changed number of mines makes the current way stale. An empty way is left alone, so its
  // retry time stays in force.
  if (state.mines.size() != state.mines_seen && !way.empty()) walk.valid = false;
  state.mines_seen = state.mines.size();

  // 5. The swim grid.
  const std::optional<float> under = body::terrain_height(level, p.x, p.z);
  const float floor = under ? std::max(*under, water) : water;
  const bool swim_allowed = state.swims && seat.wing_flag && p.y - floor <= 5.0f && sim::env_switches().nav_tanks;
  const bool use_swim = swim_allowed && body::swim_grid(parts.world, view) != nullptr;
  const bool afloat = under && *under < water - 1.0f;
  // A swimmer is a swimming vehicle that has no swim grid to use. It gets the water way, the shore
  // detour and the straight swim below instead, so use_swim and swimmer are never both true.
  const bool swimmer = state.swims && seat.wing_flag && !use_swim;
  const body::WorldPoint from{p.x, p.y, p.z};

  // 6. A new way.
  if (!walk.valid || g[0] != walk.goal[0] || g[1] != walk.goal[1] || (way.empty() && t >= walk.replan_at)) {
    // Marked valid up front; the branches whose search is still pending clear it again, so that
    // the next tick asks once more. A search that ends without a way stays valid and is retried
    // only after REPLAN_S.
    walk.valid = true;
    walk.goal = g;
    walk.replan_at = t + REPLAN_S;
    way.clear();
    std::optional<GroundPoint> stored;
    // A shore point is stored only while its search is pending. Finding it again for the same goal
    // skips the water and direct searches, so the pending shore search goes on instead of starting
    // over.
    if (state.shore && state.shore->goal[0] == g[0] && state.shore->goal[1] == g[1]) stored = state.shore->point;
    state.shore.reset();
    bool water_way = false;
    // Only the search gets the moved goal. walk.goal keeps the objective's own point, or the
    // comparison above would see a new goal on the next tick.
    const GroundPoint aim = mine_clear_goal({p.x, p.z}, g, state.mines);
    if (swimmer && !stored && afloat) {
      water_way = true;
      // An afloat swimmer searches water cells only. If that finds nothing, water_way still keeps
      // the direct search from running, and the shore detour or the straight swim takes over.
      const body::WayResult r = body::drive_way(parts.world, view, {p.x, p.z}, aim, state.mines, water_filter(level),
                                                state.ground_way);
      if (r == body::WayResult::Pending) {
        walk.valid = false;
        return;
      }
      if (r == body::WayResult::Way) take_ground_way(state.ground_way, way);
    }
    if (!stored && !water_way) {
      body::WayResult r = body::drive_way_from(parts.world, view, use_swim, from, aim, state.mines, false,
                                               state.ground_way);
      // The ring of side goals lies 5 m inside the arrival distance, but at least 4 m out: 20 m
      // for an arrival at 25 m, 7 m for one at 12 m. A blocked objective can so still be reached
      // closely enough.
      const float side = std::max(arrive - 5.0f, 4.0f);
      for (int i = 0; i < 8 && r == body::WayResult::NoWay; ++i) {
        const double angle = i * std::numbers::pi / 4.0;
        const GroundPoint other{aim[0] + side * static_cast<float>(std::cos(angle)),
                                aim[1] + side * static_cast<float>(std::sin(angle))};
        r = body::drive_way_from(parts.world, view, use_swim, from, other, state.mines, false, state.ground_way);
      }
      if (r == body::WayResult::Pending) {
        walk.valid = false;
        return;
      }
      if (r == body::WayResult::Way) take_ground_way(state.ground_way, way);
    }
    state.to_shore = 0;
    state.no_shore_way = 0;
    if (way.empty() && swimmer) {
      std::optional<GroundPoint> s = stored;
      if (!s) {
        const ShoreSample sample = shore_sample(level, {p.x, p.z}, g);
        if (sample.water) s = sample.shore;
      }
      // A shore this near needs no way of its own: the way stays empty and step 9 heads straight
      // for the objective across the water.
      if (s && flat(p.x, p.z, (*s)[0], (*s)[1]) > SHORE_MIN_M) {
        const body::WayResult r = body::drive_way_from(parts.world, view, false, from, *s, state.mines, false,
                                                       state.ground_way);
        if (r == body::WayResult::NoWay) {
          // Tells step 9 to stand still rather than head straight for a shore that no way reaches.
          state.no_shore_way = 1;
        } else if (r == body::WayResult::Pending) {
          state.shore = life::ShoreDetour{.goal = g, .point = *s};
          walk.valid = false;
          return;
        } else {
          take_ground_way(state.ground_way, way);
          state.to_shore = 1;
        }
      }
    }
  }

  // 7. Pruning.
  const body::PathGraph* graph = reach_graph(parts.world, view, use_swim);
  const body::WorldPoint lowered{p.x, p.y - 1.0f, p.z};
  // The last point is never pruned here; step 13 ends it. A point under 4 m away is dropped at
  // once, one between 4 and 12 m only when the point after it can be reached directly, which keeps
  // the vehicle from cutting a corner through an obstacle.
  while (way.size() >= 2) {
    const float d = flat(p.x, p.z, way[0][0], way[0][2]);
    if (d >= PRUNE_M) break;
    if (d >= 4.0f && state.reach_checks && graph &&
        !graph->reach_toward_from_point(lowered, {way[1][0], way[1][2]}, 3.0f)) {
      break;
    }
    way.erase(way.begin());
  }

  // 8. The blocked test.
  bool reachable = !state.reach_checks || (under && afloat && !use_swim) || graph == nullptr || way.empty();
  // The line above leaves reachable false only with a graph and at least one way point, so both
  // can be used here unchecked.
  if (!reachable) reachable = graph->reach_toward_from_point(from, {way[0][0], way[0][2]}, 3.0f);
  if (reachable) {
    state.blocked_since.reset();
  } else if (!state.blocked_since) {
    state.blocked_since = t;
  } else if (t - *state.blocked_since > BLOCKED_S) {
    // Clearing the clock gives the next way its own full BLOCKED_S. This tick still steers along
    // the old way.
    state.blocked_since.reset();
    walk.valid = false;
  }

  // 9. The target.
  GroundPoint target = g;
  if (!way.empty()) {
    target = {way[0][0], way[0][2]};
  } else if (!(swimmer && !state.no_shore_way && shore_sample(level, {p.x, p.z}, g).water)) {
    // There is neither a way nor a stretch of water to swim straight across, so the vehicle waits
    // and stuck_since keeps the time the waiting began.
    if (!state.stuck_since) state.stuck_since = t;
    return;
  }
  state.stuck_since.reset();
  state.straight = way.empty() ? 1 : 0;

  // 11. Mates ahead.
  const float fx = seat.rotation[6], fz = seat.rotation[8];
  for (const sim::PlayerView& mate : bot_api::player_views(view)) {
    if (mate.team != view.team || mate.in_vehicle) continue;
    const float dx = mate.position.x - p.x, dz = mate.position.z - p.z;
    const float len = std::hypot(dx, dz);
    if (!(len > 0.5f && len < MATE_AHEAD_M)) continue;
    const float along = dx * fx + dz * fz;
    // The cosine 0.7 is a cone of about 45 degrees to either side. A mate 10 m ahead and 3 m aside
    // is inside it: a normal driver waits, while a bold one drives on because 3 m is outside his
    // 2.5 m lane.
    if (along / len <= MATE_AHEAD_COS) continue;
    if (!state.bold) return;
    if (std::sqrt(std::max(len * len - along * along, 0.0f)) < BOLD_LANE_M) return;
  }

  // 12. The steering angle.
  const float tx = target[0] - p.x, tz = target[1] - p.z;
  // The signed angle from the vehicle's heading to the target: 0 is straight ahead, and facing +z
  // with the target toward +x gives +90 degrees.
  const float a = std::atan2(tx * fz - tz * fx, tz * fz + tx * fx);
  const float deg = static_cast<float>(a * DEG);

  // 13. The last way point.
  if (way.size() == 1 && flat(p.x, p.z, way[0][0], way[0][2]) < LAST_POINT_M) {
    way.clear();
    // After a shore way the search is tried again in REPLAN_S, and until then step 9 swims
    // straight on. After any other way no timed search follows; a new goal or a cleared walk.valid
    // starts the next one.
    walk.replan_at = state.to_shore ? t + REPLAN_S : std::numeric_limits<double>::max();
    state.to_shore = 0;
    return;
  }

  // 14. The stall.
  if (flat(p.x, p.z, walk.mark[0], walk.mark[1]) > STALL_M) {
    walk.mark = {p.x, p.z};
    walk.mark_at = t;
  }
  // With the last progress at 10 s, the vehicle reverses from 15 s to 17 s, yawing against the
  // side the target is on, and then the clock restarts. Getting more than STALL_M from the mark
  // ends this sooner.
  if (t - walk.mark_at > BACK_OUT_S) {
    out.push_back({life::INPUT_THROTTLE, -1.0f});
    out.push_back({life::INPUT_YAW, std::signbit(a) ? 1.0f : -1.0f});
    if (t - walk.mark_at > BACK_OUT_END_S) walk.mark_at = t;
    return;
  }

  // 15. Steering.
  out.push_back({life::INPUT_YAW, std::clamp(deg / 20.0f, -1.0f, 1.0f)});
  const sim::Vec3 v = seat.velocity;
  const bool fast = v.x * v.x + v.y * v.y + v.z * v.z > FAST_SQ;
  const bool ahead = std::fabs(deg) < 45.0f;
  float throttle = 0;
  if (seat.kind == craft::VehicleKind::Tank || seat.kind == craft::VehicleKind::Car) {
    // With the target more than 45 degrees aside, a bold driver turns at half throttle and any
    // other turns without throttle.
    throttle = fast ? 0.0f : ahead ? 1.0f : state.bold ? 0.5f : 0.0f;
  } else {
    throttle = ahead && !fast ? 1.0f : 0.0f;
  }
  out.push_back({life::INPUT_THROTTLE, throttle});
}

}  // namespace driver
