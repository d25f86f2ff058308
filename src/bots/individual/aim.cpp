// The aim step and the line-of-fire checks. Angles are degrees; the wall tests stop at the first blocked segment,
// and no wall test runs while a team-mate already holds fire.
#include "bots/individual/aim.h"

#include <algorithm>
#include <cmath>

#include "bots/api/hull_line.h"
#include "bots/body/walker.h"
#include "bots/individual/targets.h"
#include "sim/level.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace life {
namespace {

// The soldier swims (his body lies under the surface, whatever his eye and gun show above it), or the line from
// his gun to the aim point starts or ends under the surface. A soldier who wades in the shallows, his feet under
// the surface and his gun above it, swims no more for the trigger than for his walk.
bool under_water(const sim::Level& level, const sim::BotView& view, sim::Vec3 aim_point) {
  const float water = static_cast<float>(level.world.water_level);
  return walker::swimming(view) || view.fire_point.y < water || aim_point.y < water;
}

}  // namespace

float yaw_to(const sim::Mat3& axes, sim::Vec3 d) {
  const sim::Vec3 fwd = forward_of(axes);
  return std::atan2(d.x * fwd.z - d.z * fwd.x, d.z * fwd.z + d.x * fwd.x) * DEG_PER_RAD;
}

bool aim_at(FireState& state, std::vector<sim::ControlInput>& out, const sim::Mat3& axes, sim::Vec3 from,
            sim::Vec3 to, float max_turn, float pitch_tolerance) {
  const sim::Vec3 d = to - from;
  const sim::Vec3 fwd = forward_of(axes);
  const float yaw_error = yaw_to(axes, d) + state.aim_offset[0];
  const float target_pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * DEG_PER_RAD + state.aim_offset[1];
  const float pitch = std::asin(std::clamp(fwd.y, -1.0f, 1.0f)) * DEG_PER_RAD;
  // A look value that is not a number (a point or frame that is not one) turns nothing.
  const auto clamp_turn = [&](float v) {
    return std::isfinite(v) ? std::min(max_turn, std::max(-max_turn, v)) : 0.0f;
  };
  out.push_back({.input = INPUT_LOOK_X, .value = clamp_turn(0.4f * yaw_error / 3.0f)});
  out.push_back({.input = INPUT_LOOK_Y, .value = clamp_turn((pitch - target_pitch) * 0.4f / 2.5f)});
  state.aim_error = {yaw_error, target_pitch - pitch};
  return std::fabs(target_pitch - pitch) < pitch_tolerance && std::fabs(yaw_error) < AIMED_YAW_DEG;
}

bool friend_in_line(sim::Vec3 from, sim::Vec3 to, std::span<const sim::Vec3> mates) {
  const sim::Vec3 d = to - from;
  const float dd = base::dot(d, d);
  if (!(dd > 0)) return false;
  for (const sim::Vec3& m : mates) {
    const sim::Vec3 o = m + sim::Vec3{0, MATE_RAISE_M, 0} - from;
    const float t = base::dot(o, d) / dd;
    const sim::Vec3 r = o - d * t;
    if (t >= 0 && t <= LINE_BEYOND && base::dot(r, r) < LINE_RADIUS_SQ) return true;
  }
  return false;
}

std::optional<float> friend_in_cone(sim::Vec3 from, sim::Vec3 to, std::span<const sim::Vec3> mates) {
  const sim::Vec3 d = to - from;
  const float dd = base::dot(d, d);
  if (!(dd > 0)) return std::nullopt;
  const float length = std::sqrt(dd);
  for (const sim::Vec3& m : mates) {
    const sim::Vec3 o = m + sim::Vec3{0, MATE_RAISE_M, 0} - from;
    const float t = base::dot(o, d) / dd;
    const sim::Vec3 r = o - d * t;
    if (t >= 0 && t < 1 && std::sqrt(base::dot(r, r)) < CONE_BASE_M + CONE_WIDENING * t * length) {
      return d.z * r.x > d.x * r.z ? 1.0f : -1.0f;
    }
  }
  return std::nullopt;
}

bool hull_between(const sim::BotView& view, sim::Vec3 gun, sim::Vec3 aim_point, std::optional<sim::PlayerRow> target,
                  std::vector<sim::HitRecord>& hits) {
  if (view.sim == nullptr) return false;
  const sim::Sim& sim = *view.sim;
  const bot_api::HullPass pass{.target = target ? bot_api::vehicle_of(sim, *target) : std::nullopt,
                               .own = view.seat ? std::optional<sim::ObjectRow>(view.seat->vehicle) : std::nullopt};
  return bot_api::hull_in_line(sim, gun, aim_point, pass, hits);
}

bool hull_between(const sim::BotView& view, sim::Vec3 gun, sim::Vec3 aim_point, FireState& state) {
  return hull_between(view, gun, aim_point, state.has_target ? std::optional(state.target_row) : std::nullopt,
                      state.lists.hull_hits);
}

void fire_check(FireState& state, const sim::BotView& view, bool wants_fire, sim::Vec3 aim_point,
                std::span<const sim::PlayerView> views) {
  state.friend_block.reset();
  if (!wants_fire) {
    state.reason_held = false;
    state.held_reason = reason::FRIEND;
    return;
  }
  friend_points(views, view, state.lists.mates);
  bool held = false;
  if (state.careful_friends) {
    state.friend_block = friend_in_cone(view.eye, aim_point, state.lists.mates);
    held = state.friend_block.has_value();
  } else {
    held = friend_in_line(view.eye, aim_point, state.lists.mates);
  }
  state.reason_held = held;
  state.held_reason = reason::FRIEND;
  if (!held && view.sim != nullptr && under_water(view.sim->level, view, aim_point)) {
    // A swimmer's gun lies under the surface, and so does the point of a swimming enemy: the shot would end in
    // the water at once, so the trigger waits until both are above it.
    held = true;
    state.reason_held = true;
    state.held_reason = reason::WATER;
  }
  if (state.wall_checks && !held && view.sim != nullptr) {
    const sim::Level& level = view.sim->level;
    const sim::Vec3 gun = view.position + sim::Vec3{0, GUN_RAISE_M, 0};
    const sim::Vec3 gap = gun - aim_point;
    const float reach = std::min(WALL_AHEAD_MAX_M, std::max(0.0f, std::sqrt(base::dot(gap, gap)) - 1.0f));
    std::string_view wall;
    if (sim::sight_blocked(level, view.eye, aim_point)) {
      wall = reason::WALL_EYE;
    } else if (sim::sight_blocked(level, gun, aim_point)) {
      wall = reason::WALL_GUN;
    } else if (sim::sight_blocked(level, gun, gun + forward_of(view.axes) * reach)) {
      wall = reason::WALL_AHEAD;
    }
    if (!wall.empty()) {
      held = true;
      state.reason_held = true;
      state.wall_time = view.time;
      state.held_reason = wall;
    }
  }
  // A vehicle's hull between the gun and the aim point takes every round, as a wall would: a parked car between
  // two soldiers would soak up both their magazines. The target's own vehicle is what he aims at.
  if (!held && hull_between(view, view.fire_point, aim_point, state)) {
    held = true;
    state.reason_held = true;
    state.wall_time = view.time;
    state.held_reason = reason::WALL_GUN;
  }
  if (held) {
    if (!state.blocked_since) state.blocked_since = view.time;
  } else {
    state.blocked_since.reset();
  }
}

void drop_motion_inputs(std::vector<sim::ControlInput>& out) {
  std::erase_if(out, [](const sim::ControlInput& c) {
    return c.input == INPUT_YAW || c.input == INPUT_THROTTLE || c.input == INPUT_ACTION || c.input == INPUT_WALK ||
           c.input == INPUT_LIE || c.input == INPUT_CROUCH;
  });
}

}  // namespace life
