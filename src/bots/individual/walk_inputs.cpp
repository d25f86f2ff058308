// The walking inputs and the two watches. Angles are worked in 32-bit floats, as the bots keep their geometry; the
// clocks are simulation seconds in 64 bits.
#include "bots/individual/walk_inputs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bots/body/walk_helpers.h"
#include "bots/individual/walk_stall.h"

namespace life {
namespace {

// Ground points hold x at index 0 and z at index 1. Dropping the height leaves a vector shorter
// than 1 when the bot looks up or down, which turn_deg tolerates because it uses only directions.
GroundPoint flat_facing(const sim::BotView& view) {
  const sim::Vec3 f = walker::facing(view);
  return {f.x, f.z};
}

float flat_distance(const sim::BotView& view, GroundPoint p) {
  return std::hypot(p[0] - view.position.x, p[1] - view.position.z);
}

// The first way point has a known height and the soldier climbs a ladder: the stall and anchor watches rest.
bool climbing_ladder(const WalkerState& walker, const sim::BotView& view) {
  // A NaN height marks a way point of unknown height. The empty test must come first, since
  // front() needs an element.
  return !walker.way.empty() && !std::isnan(walker.way.front()[1]) && walker::on_ladder(view);
}

}  // namespace

float turn_deg(GroundPoint f, GroundPoint d) {
  // The angle comes from the cross and dot products, so neither vector needs unit length. Facing
  // (0, 1) with direction (1, 0) gives atan2(1, 0), 90 degrees to the right; a zero vector gives
  // 0.
  return std::atan2(f[1] * d[0] - f[0] * d[1], f[1] * d[1] + f[0] * d[0]) * DEG_PER_RAD;
}

// A turn of 30 degrees gives 4, and the limit of 10 is reached at 75 degrees.
float turn_input(float turn) { return std::clamp(turn * 0.4f / 3.0f, -10.0f, 10.0f); }

float pitch_input(float fy, float target_deg) {
  // The clamp keeps a facing that rounding pushed just past 1 from making asin return NaN.
  const float pitch = std::asin(std::clamp(fy, -1.0f, 1.0f)) * DEG_PER_RAD;
  return std::clamp((pitch - target_deg) / 2.5f, -4.0f, 4.0f);
}

void steer_inputs(GroundPoint facing, std::optional<GroundPoint> d, std::vector<sim::ControlInput>& list) {
  if (!d) {
    list.push_back({INPUT_MOUSE_LOOK_X, 0.0f});
    return;
  }
  const float turn = turn_deg(facing, *d);
  list.push_back({INPUT_MOUSE_LOOK_X, turn_input(turn)});
  // At 60 degrees or more the bot turns on the spot. The zero throttle is still listed, so
  // link_jump has to test the value and not just the entry.
  list.push_back({INPUT_THROTTLE, std::fabs(turn) < 60.0f ? 1.0f : 0.0f});
}

ClimbPitch climb_pitch(const WalkerState& walker, const sim::BotView& view) {
  const float fy = walker::facing(view).y;
  const ClimbPitch level{.climbing = false, .look = pitch_input(fy, 0.0f)};
  if (walker.way.empty()) return level;
  const body::WorldPoint& p0 = walker.way.front();
  // The view's position is taken as 1 m above the feet, here and in the other height tests.
  const float feet = view.position.y - 1.0f;
  // With the feet at 10, a way point at 11.4 keeps the look level and one at 11.5 counts as a
  // climb.
  if (std::isnan(p0[1]) || !(std::fabs(feet - p0[1]) >= OTHER_LEVEL_M)) return level;
  if (flat_distance(view, {p0[0], p0[2]}) > 3.0f && !walker::on_ladder(view, true)) return level;
  const float target = p0[1] > feet ? CLIMB_PITCH_DEG : -CLIMB_PITCH_DEG;
  return ClimbPitch{.climbing = true, .look = pitch_input(fy, target)};
}

void ladder_inputs(const WalkerState& walker, const sim::BotView& view, std::vector<sim::ControlInput>& list) {
  if (!climbing_ladder(walker, view)) return;
  const float p0y = walker.way.front()[1];
  const float feet = view.position.y - 1.0f;
  // The inputs steer_inputs added must go before the ladder's own are pushed, or both sets would
  // stand in the list.
  walker::drop_move_inputs(list);
  list.push_back({INPUT_MOUSE_LOOK_X, 0.0f});
  // For a way point at height 10 the jump comes with the feet above 8.5 and below 13; outside that
  // band the bot keeps climbing.
  if (feet + OTHER_LEVEL_M > p0y && feet - p0y < 3.0f) {
    list.push_back({INPUT_ACTION, 1.0f});  // the top (or the foot) is near: off the ladder
  } else {
    list.push_back({INPUT_THROTTLE, 1.0f});
  }
}

void link_jump(const WalkerState& walker, const sim::BotView& view, const body::BodyWorld& world,
               std::vector<sim::ControlInput>& list) {
  if (walker.way.empty()) return;
  // This reads the throttle already in the list, so the steering must have filled it before this
  // call.
  const bool running =
      std::any_of(list.begin(), list.end(), [](const sim::ControlInput& c) {
        return c.input == INPUT_THROTTLE && c.value > 0.0f;
      });
  if (!running) return;
  const body::PathGraph* graph = body::nav_graph(world, view);
  if (graph == nullptr) return;
  if (graph->link_between(walker::foot_point(view), walker.way.front())) list.push_back({INPUT_ACTION, 1.0f});
}

double progress_watch(WalkerState& walker, const sim::BotView& view, std::optional<GroundPoint> target) {
  if (!target || climbing_ladder(walker, view)) {
    walker.progress_at = view.time;
    // With the best distance at its maximum, the next measured distance counts as progress even if
    // the target is the same as before.
    walker.progress_best = std::numeric_limits<float>::max();
    return 0;
  }
  float g = flat_distance(view, *target);
  if (!walker.way.empty()) {
    const body::WorldPoint& p0 = walker.way.front();
    if (p0[0] == (*target)[0] && p0[2] == (*target)[1] && !std::isnan(p0[1])) {
      // When the first way point is the target itself, its height counts too, so going up or down
      // toward it is progress. A ground distance of 3 m and a height of 4 m make 5 m.
      g = std::hypot(g, view.position.y - 1.0f - p0[1]);
    }
  }
  const bool same = walker.progress_target[0] == (*target)[0] && walker.progress_target[1] == (*target)[1];
  // The best distance moves only in steps of more than 1 m. From a best of 10 m, reaching 9.5 m
  // leaves both best and clock alone, and 8.9 m restarts the clock.
  if (!same || g < walker.progress_best - 1.0f) {
    walker.progress_target = *target;
    walker.progress_best = g;
    walker.progress_at = view.time;
    return 0;
  }
  return view.time - walker.progress_at;
}

bool heading_inputs(WalkerState& walker, const sim::BotView& view, uint64_t& rng, bool may_walk,
                    std::vector<sim::ControlInput>& out) {
  const double now = view.time;
  if (now < walker.hold_until) {
    const float turn = turn_deg(flat_facing(view), walker.heading);
    // The list is cleared only while a heading is held; on a false return it keeps whatever the
    // caller had in it.
    out.clear();
    out.push_back({INPUT_MOUSE_LOOK_X, turn_input(turn)});
    out.push_back({INPUT_MOUSE_LOOK_Y, 0.0f});
    out.push_back({INPUT_THROTTLE, std::fabs(turn) < 60.0f ? 1.0f : 0.0f});
    out.push_back({INPUT_ACTION, 1.0f});
    return true;
  }
  const bool moved = !(std::hypot(view.position.x - walker.anchor[0], view.position.z - walker.anchor[1]) <= ANCHOR_M);
  // A bot that may not walk, or is on a ladder, gets a fresh anchor each tick, so time spent that
  // way never counts as being stuck.
  if (!may_walk || moved || climbing_ladder(walker, view)) {
    walker.anchor = {view.position.x, view.position.z};
    walker.anchor_at = now;
  } else if (now - walker.anchor_at >= ANCHOR_UNSTICK_S) {
    // The result is not needed: a heading found here is followed from the next tick, and a failed
    // search has restarted the anchor clock, so the next try comes 10 s later.
    unstick(walker, view, rng, ANCHOR_HOLD_S);
  }
  return false;
}

}  // namespace life
