// The sapper's walk on foot: a way over the mesh graph kept in the walk record, way points dropped as they are
// reached, steering and throttle toward the next one, the stall's action press and the strict give-up; the
// straight-walk test the way search asks; and the give-up writes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "bots/body/ground_tests.h"
#include "bots/individual/sapper.h"
#include "sim/segment_queries.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace sapper {

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr double DEG = 57.29578;

float flat(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); }

// The segment from the knee (0.3 m under the position) toward p, raised to 0.7 m over the terrain at p.
bool knee_blocked(const sim::BotView& view, sim::Vec3 from, float px, float pz) {
  const float knee = from.y - 0.3f;
  const std::optional<float> h = body::terrain_height(view.sim->level, px, pz);
  // Lifting the end keeps rising ground at p from blocking the segment by itself. With the knee at
  // 9.7 m, terrain at 9.5 m raises the end to 10.2 m, while terrain at 8 m leaves it at 9.7 m.
  const float y = h ? std::max(knee, *h + 0.7f) : knee;
  return sim::segment_blocked(view.sim->level, {from.x, knee, from.z}, {px, y, pz});
}

}  // namespace

void give_up(SapperState& state, const sim::BotView& view, life::FireState& fire, std::vector<WorldPoint>& way,
             life::WalkRecord& walk) {
  state.phase = Phase::Idle;
  state.data.spots.clear();
  state.last_count = -1;
  // Clearing the record makes the next walk_to search for a way even if the goal is the same.
  // References into `way` end here as well.
  walk.valid = false;
  way.clear();
  fire.request = life::SlotRequest{.slot = life::SLOT_MAIN, .until = view.time + 0.2};
}

bool straight_ok(const body::AreaFilter& filter, GroundPoint point) {
  const auto& c = *static_cast<const StraightContext*>(filter.context);
  const sim::BotView& view = *c.view;
  const sim::Level& level = view.sim->level;
  // A level look at eye height is tried first. If it is blocked, as by a rise in the ground, a
  // look at 1.4 m over the terrain of the point may still pass; without terrain there the point
  // fails.
  if (sim::sight_blocked(level, view.eye, {point[0], view.eye.y, point[1]})) {
    const std::optional<float> h = body::terrain_height(level, point[0], point[1]);
    if (!h || sim::sight_blocked(level, view.eye, {point[0], *h + 1.4f, point[1]})) return false;
  }
  if (!body::ground_walk(view, view.position, point)) return false;
  return !c.strict || !knee_blocked(view, view.position, point[0], point[1]);
}

bool walk_to(SapperState& state, const sim::BotView& view, const LifeParts& parts, GroundPoint goal, float arrive,
             std::vector<sim::ControlInput>& out) {
  const double t = view.time;
  const sim::Vec3 pos = view.position;
  out.clear();
  if (flat(pos.x, pos.z, goal[0], goal[1]) < arrive) return false;
  life::WalkRecord& walk = parts.walk;
  std::vector<WorldPoint>& way = parts.way;

  // A new way.
  if (state.replan || !walk.valid || goal[0] != walk.goal[0] || goal[1] != walk.goal[1] || way.empty()) {
    const StraightContext context{.view = &view, .strict = walk.strict};
    const body::AreaFilter filter{.test = &straight_ok, .context = &context};
    const body::WayResult r = body::walk_way(parts.world, view, goal, filter, {}, false, way);
    if (r == body::WayResult::Pending) {
      // The flag brings the next tick back to the search. Until it ends the bot gets no throttle.
      state.replan = 1;
      out.push_back({life::INPUT_LOOK_X, 0.0f});
      return true;
    }
    // A strict walk ends here with true and no inputs; any other walk heads straight for the goal.
    if (r == body::WayResult::NoWay) {
      if (walk.strict) {
        give_up(state, view, parts.fire, way, walk);
        return true;
      }
      way.clear();
    }
    // The goal closes every way, so front() below has a point to read. Its NaN height marks that
    // no height is known.
    way.push_back({goal[0], NaN, goal[1]});
    walk.valid = true;
    walk.goal = goal;
    state.replan = 0;
  }

  // Reached way points.
  while (way.size() >= 2 && flat(pos.x, pos.z, way[0][0], way[0][2]) < 2.0f &&
         (std::isnan(way[0][1]) || std::fabs(pos.y - 1.0f - way[0][1]) < 1.5f)) {
    // The last point stays, since arrival is tested against the goal above. The height condition
    // keeps a point on another floor: with pos.y at 5, a point at height 3 is dropped but one at 8
    // is kept.
    way.erase(way.begin());
  }

  // Toward the first point.
  const WorldPoint& p = way.front();
  const float fx = view.axes[6], fy = view.axes[7], fz = view.axes[8];
  const float dx = p[0] - pos.x, dz = p[2] - pos.z;
  const float a = static_cast<float>(std::atan2(dx * fz - dz * fx, dx * fx + dz * fz) * DEG);
  const float pitch = static_cast<float>(std::asin(std::clamp(fy, -1.0f, 1.0f)) * DEG);
  // Each axis is clamped by itself, so the probe reaches at most about 11.3 m and may bend off the
  // line: an offset of (20, 4) becomes (8, 4).
  const GroundPoint step{pos.x + std::clamp(dx, -8.0f, 8.0f), pos.z + std::clamp(dz, -8.0f, 8.0f)};
  // From 60 degrees off, or with unwalkable ground ahead, the bot turns on the spot.
  const bool go = std::fabs(a) < 60.0f && body::ground_walk(view, pos, step);
  // The turn grows with the error, 4 at 30 degrees, and is capped from 75 degrees on.
  out.push_back({life::INPUT_LOOK_X, std::clamp(a * 0.4f / 3.0f, -10.0f, 10.0f)});
  out.push_back({life::INPUT_LOOK_Y, std::clamp(pitch / 2.5f, -4.0f, 4.0f)});
  out.push_back({life::INPUT_THROTTLE, go ? 1.0f : 0.0f});

  // The stall.
  double stalled = 0;
  // The clock restarts only after more than 3 m from the mark, so pacing about in one place still
  // counts as stalled.
  if (flat(pos.x, pos.z, walk.mark[0], walk.mark[1]) > 3.0f) {
    walk.mark = {pos.x, pos.z};
    walk.mark_at = t;
  } else {
    stalled = t - walk.mark_at;
  }
  if (stalled > 5.0 && walk.strict && knee_blocked(view, pos, p[0], p[2])) {
    // give_up empties `way`, so p must not be read after this. The inputs already pushed are then
    // dropped to keep the bot from walking on.
    give_up(state, view, parts.fire, way, walk);
    out.clear();
    return true;
  }
  if (stalled > 2.0) out.push_back({life::INPUT_ACTION, 1.0f});
  return true;
}

}  // namespace sapper
