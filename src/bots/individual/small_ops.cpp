// The life's small operations. Angles follow one rule: the heading error toward a ground offset is
// atan2(dx fz - dz fx, dz fz + dx fx), positive to the right of the facing.
#include "bots/individual/small_ops.h"

#include <algorithm>
#include <cmath>

#include "bots/body/ground_tests.h"
#include "bots/body/walker.h"
#include "bots/individual/aim.h"
#include "sim/level.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace life {
namespace {

float horizontal(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// The result is in radians, and neither vector needs unit length because both arguments scale
// alike. Facing (0, 1) with offset (1, 1) gives atan2(1, 1), 45 degrees to the right; a zero
// offset gives 0.
float heading_error(float fx, float fz, float dx, float dz) {
  return std::atan2(dx * fz - dz * fx, dz * fz + dx * fx);
}

bool swimming(const sim::BotView& view) { return walker::swimming(view); }

float ground_at(const sim::BotView& view, float x, float z) {
  if (view.sim == nullptr) return LOWEST_HEIGHT;
  return body::ground_of(view.sim->level, x, z);
}

bool glide(const sim::BotView& view, sim::Vec3 target, std::vector<sim::ControlInput>& out) {
  const sim::Vec3 p = view.position;
  // Each refusal comes before out.clear(), so a false return leaves the caller's inputs as they
  // were.
  if (!(view.velocity.y <= -0.5f)) return false;
  const float above = p.y - ground_at(view, p.x, p.z);
  if (!(above >= 3.0f)) return false;
  // The vertical look catches whatever blocks sight within 3 m below the bot, even where the
  // ground height alone would allow the glide.
  if (view.sim == nullptr || sim::sight_blocked(view.sim->level, {p.x, p.y + 0.5f, p.z}, {p.x, p.y - 3.0f, p.z})) {
    return false;
  }
  out.clear();
  // The slot press needs both speed and height: falling at 8 m/s from 12 m presses it, from 9 m
  // does not.
  if (view.velocity.y < -6.0f && above > 10.0f) out.push_back({INPUT_SLOT_BASE + 9, 1.0f});
  float look = 0;
  // Within 2 m of the target the heading swings too wildly to follow, so the look stays at 0.
  if (horizontal(target, p) > 2.0f) {
    const sim::Vec3 f = forward_of(view.axes);
    const float a = heading_error(f.x, f.z, target.x - p.x, target.z - p.z) * DEG_PER_RAD;
    look = std::clamp(a * 0.4f / 3.0f, -10.0f, 10.0f);
  }
  out.push_back({INPUT_LOOK_X, look});
  out.push_back({INPUT_LOOK_Y, 0.0f});
  return true;
}

void step_toward(float fx, float fz, body::GroundPoint offset, std::vector<sim::ControlInput>& out) {
  const float a = heading_error(fx, fz, offset[0], offset[1]);
  const float c = std::cos(a), s = std::sin(a);
  // The limit 0.38 splits the circle into eight directions: 20 degrees gives throttle alone, 45
  // degrees both inputs, 90 degrees yaw alone. A zero offset has angle 0 and so still gives full
  // throttle.
  out.push_back({INPUT_THROTTLE, c > 0.38f ? 1.0f : c < -0.38f ? -1.0f : 0.0f});
  out.push_back({INPUT_YAW, s > 0.38f ? 1.0f : s < -0.38f ? -1.0f : 0.0f});
}

void boat_steer(const sim::BotView& view, const sim::SeatView& seat, std::vector<sim::ControlInput>& out,
                body::GroundPoint goal, walker::WalkerState& walker) {
  const double t = view.time;
  const sim::Vec3 f = forward_of(seat.rotation);
  const sim::Vec3 p = seat.position;
  const float a = heading_error(f.x, f.z, goal[0] - p.x, goal[1] - p.z) * DEG_PER_RAD;
  double stuck = 0;
  // Leaving the 3 m circle moves the anchor and restarts the clock; inside it the stuck time
  // grows.
  if (std::hypot(p.x - walker.anchor[0], p.z - walker.anchor[1]) > 3.0f) {
    walker.anchor = {p.x, p.z};
    walker.anchor_at = t;
  } else {
    stuck = t - walker.anchor_at;
  }
  if (stuck > 6.0) {
    out.push_back({INPUT_THROTTLE, -1.0f});
    out.push_back({INPUT_YAW, a < 0 ? 1.0f : -1.0f});
    // After 6 s stuck the boat backs off with the yaw reversed. Restarting the clock past 10 s
    // limits that to about 4 s, after which it tries forward again even if it has not left the
    // circle.
    if (stuck > 10.0) walker.anchor_at = t;
    return;
  }
  // The yaw is proportional up to 20 degrees of error and full beyond.
  out.push_back({INPUT_YAW, std::clamp(a / 20.0f, -1.0f, 1.0f)});
  out.push_back({INPUT_THROTTLE, 1.0f});
}

ShoreAnswer shore_check(ShoreState& shore, const sim::BotView& view, const sim::SeatView& seat,
                        const bot_api::SoldierView* object, std::vector<sim::ControlInput>& out,
                        std::vector<uint64_t>& refused) {
  const double t = view.time;
  const bool large = object && object->size > 25.0f;
  // The look-ahead grows with the object: 12 m without one, 26 m for a size of 20.
  const float e = object ? std::max(12.0f, 0.7f * object->size + 12.0f) : 12.0f;
  const sim::Vec3 f = forward_of(seat.rotation);
  const sim::Vec3 p = seat.position;
  auto height = [&](float x, float z) {
    if (view.sim == nullptr) return LOWEST_HEIGHT;
    return body::terrain_height(view.sim->level, x, z).value_or(LOWEST_HEIGHT);
  };
  // The height under the boat counts too, so a hull already aground sees land even if the bottom
  // ahead is deep.
  const float u = std::max(height(p.x + f.x * e, p.z + f.z * e), height(p.x, p.z));
  const float water = view.sim ? static_cast<float>(view.sim->level.world.water_level) : 0.0f;
  // With water at 10 m, terrain above 9 m counts as land, but for a large object anything above 2
  // m does, which stops the boat farther out.
  const float v = large ? water - 8.0f : water - 1.0f;
  const bool land_ahead = u > v;
  if (!large && land_ahead) {
    if (!shore.shore_since) shore.shore_since = t;
    if (seat.seat == 0) out.push_back({INPUT_PITCH, 1.0f});
    // Leaving needs land ahead without a break for over 2.5 s and a slow boat; one tick without
    // land clears the time. The check stands before the passenger branch, so it applies to every
    // seat.
    if (std::hypot(seat.velocity.x, seat.velocity.z) < 2.5f && t - *shore.shore_since > 2.5) {
      shore.leave_turn = LeaveTurn{.hx = f.x, .hz = f.z, .until = t + 3.0};
      add_row(refused, seat.vehicle.value);
      return ShoreAnswer::Leave;
    }
  } else {
    shore.shore_since.reset();
  }
  if (seat.seat != 0) {
    if (object && object->free) out.push_back({INPUT_SELECT_1, 1.0f});
    return ShoreAnswer::PassengerDone;
  }
  return land_ahead ? ShoreAnswer::Done : ShoreAnswer::GoOn;
}

void lie_down(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  life.lay_down_now = true;
  // The wish is recorded on each call, but the key is pressed at most once in 2 s and not while
  // the stance is already 2.
  if (view.stance != 2 && view.time - life.lay_down_at >= 2.0) {
    life.lay_down_at = view.time;
    out.push_back({INPUT_LIE, 1.0f});
  }
}

bool fire_ready(const Life& life, double t) {
  if (life.marks.reason_gate) {
    const std::string_view r = life.combat.reason;
    if (r != reason::PAUSE && r != reason::CYCLE && r != reason::TRIGGER) return false;
  }
  return !life.marks.fire_blocked && t >= life.combat.react_until &&
         (life.marks.ready_now || t >= life.combat.next_shot);
}

bool corridor_any(std::span<const sim::PlayerView> players, const sim::BotView& view, sim::Vec3 from, sim::Vec3 to) {
  const float dx = to.x - from.x, dz = to.z - from.z;
  const float len = std::hypot(dx, dz);
  const float d = std::max(len, 1.0f);
  // Coinciding ends give a zero direction, so `along` is 0 for everyone and nobody is found.
  const float ux = len > 0 ? dx / len : 0.0f, uz = len > 0 ? dz / len : 0.0f;
  for (const sim::PlayerView& p : players) {
    if (p.team != view.team || p.player == view.player) continue;
    const float px = p.position.x - from.x, pz = p.position.z - from.z;
    const float along = px * ux + pz * uz;
    const float off = std::abs(px * uz - pz * ux);
    // For a target 100 m away this covers teammates between 60 and 140 m along the line and under
    // 20 m to either side. Height plays no part, and mates nearer the start do not count.
    if (along > 0.6f * d && along < d + 40.0f && off < 20.0f) return true;
  }
  return false;
}

bool vehicle_unreachable(const sim::BotView& view, const bot_api::SoldierView& object) {
  // Only the object's ground coordinates go into the walk test; its height is left out.
  return !body::elevated_walk(view, view.position, {object.position.x, object.position.z});
}

}  // namespace life
