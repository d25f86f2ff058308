// The soldier's upper-body step: he is kept upright (a lying one leans to the ground), lands from a parachute or an
// explosion fall, is thrown by a blast, aims, sets his eye, swims, is pushed by an open parachute, and now and then
// has his hit skeleton posed afresh.
#include <algorithm>
#include <cmath>

#include "physics/anim/channel.h"
#include "physics/anim/soldier_common.h"
#include "physics/anim/soldier_motion.h"
#include "sim/skeleton.h"
#include "world/ground.h"

namespace anim {
namespace {

using namespace detail;
using sim::Vec3;

// Runs the upper-body step in a fixed order over the state shared by the soldier and his body.
// upper_body first corrects the orientation and ends falls, then lets aim move both channels'
// playback on, and only then runs the steps that read the resulting state: eye, fling, swim and
// parachute_push. eye has to come before parachute_push, which steers by the eye axes.
// refresh_pose comes last, so the skeleton is built from this step's playback and look.
inline constexpr double DEG_TO_RAD = 0.017453292;
inline constexpr float FLING_SPEED2 = 64.0f;   // (8 m/s)²: a faster blast victim flies
inline constexpr double FLING_WINDOW_S = 0.2;  // ... when the blast was this recent

void upright(sim::SoldierAnim& s, sim::BodyState& body, const sim::ContactAccumulator& contact,
             const world::Ground& ground) {
  const uint32_t flags = lower_flags(s);
  const Vec3 r1 = axis(body.orientation, 1);
  Vec3 r2 = axis(body.orientation, 2);
  Vec3 up{0, 1, 0};
  // A lying body closes a tenth of the gap to the ground's normal each step, which smooths the
  // lean over uneven ground. Other contacts count only with a normal of at least 0.3 upwards, so a
  // wall does not tip him; without one he leans back to the vertical.
  if (flags & ASM_LYING) {
    Vec3 n{0, 1, 0};
    if (contact.terrain) {
      n = ground.height_normal(body.position.x, body.position.z).normal;
    } else if (contact.normal.y >= 0.3f) {
      n = contact.normal;
    }
    up = r1 + (n - r1) * 0.1f;
  } else if (r1.y > 0.1f) {
    // Halves the tilt each step: 10 degrees becomes 5, then 2.5. A body whose up axis has 0.1 or
    // less of upward part skips the blend and takes the vertical at once, since blending from
    // upside down would cancel to a zero vector.
    up = r1 + (Vec3{0, 1, 0} - r1) * 0.5f;
  }
  if (length(up) >= 1e-6f && length(r2) >= 1e-6f) {
    up = normalised(up);
    r2 = normalised(r2);
    // Two cross products rebuild a right-angled set around `up`: the facing loses its part along
    // `up` but keeps its heading.
    const Vec3 r0 = normalised(base::cross(up, r2));
    r2 = normalised(base::cross(r0, up));
    const Vec3 r1n = normalised(base::cross(r2, r0));
    set_axis(body.orientation, 0, r0);
    set_axis(body.orientation, 1, r1n);
    set_axis(body.orientation, 2, r2);
  }
}

void parachute_landing(sim::SoldierAnim& s, const sim::BodyState& body) {
  // Only the vertical speed counts here, so a fast sideways glide still lands.
  if (!(std::fabs(body.velocity.y) < PARACHUTE_LAND_SPEED)) return;
  if (s.kit_factor_zero) {
    set_parachute(s, false);
  } else if (lower_is(s, "Lb_ParachuteFall")) {
    if (!lower_is(s, "Lb_ParachuteHitGround")) go(s, s.lower, "Lb_ParachuteHitGround");
    go(s, s.upper, "Ub_ParachuteHitGround");
  }
}

bool in_explosion(const sim::SoldierAnim& s) {
  return lower_is(s, "Lb_ExplosionForward") || lower_is(s, "Lb_ExplosionBackward");
}

void fling(sim::SoldierAnim& s, const sim::BodyState& body) {
  const float v2 = base::dot(body.velocity, body.velocity);
  // Compares squared speeds: 6 m/s along and 6 m/s up give 72 and fly, 6 and 5 give 61 and do not.
  // Passing this test also keeps the division by the root below away from zero.
  if (!(v2 > FLING_SPEED2) || !(s.clock - s.blast_time < FLING_WINDOW_S) || s.dead || s.kit_factor_zero) return;
  if (!s.machine || in_explosion(s) || lower_is(s, "Lb_ParachuteFall")) return;
  if (!s.lower.state && (!find_state(*s.machine, "Lb_ExplosionForward") ||
                         !find_state(*s.machine, "Lb_ExplosionBackward"))) {
    return;
  }
  // The sign tells whether he flies the way he faces or backwards.
  const float n = base::dot(body.velocity * (1.0f / std::sqrt(v2)), axis(body.orientation, 2));
  go(s, s.lower, n > 0 ? "Lb_ExplosionForward" : "Lb_ExplosionBackward");
  go(s, s.upper, n > 0 ? "Ub_ExplosionForward" : "Ub_ExplosionBackward");
}

void eye(sim::SoldierAnim& s) {
  // One look unit is 3 degrees of yaw and 2.5 of pitch, so LOOK_YAW_MAX of 20 turns the eye by 60
  // degrees. refresh_pose uses the same factors for the skeleton; change them together or the eye
  // and the posed body part ways.
  const double psi = static_cast<double>(s.look_yaw) * -3.0 * DEG_TO_RAD;
  const double theta = static_cast<double>(s.look_pitch) * -2.5 * DEG_TO_RAD;
  const double sy = std::sin(psi), cy = std::cos(psi), sp = std::sin(theta), cp = std::cos(theta);
  s.eye_axes = {Vec3{static_cast<float>(cy), 0.0f, static_cast<float>(-sy)},
                Vec3{static_cast<float>(sp * sy), static_cast<float>(cp), static_cast<float>(sp * cy)},
                Vec3{static_cast<float>(cp * sy), static_cast<float>(-sp), static_cast<float>(cp * cy)}};
  const Vec3 target = s.stance_eyes[static_cast<size_t>(stance(lower_flags(s)))];
  // Covers half the remaining way on each call, whatever the tick's length, so a change of stance
  // glides instead of jumping.
  s.eye_offset = s.eye_offset + (target - s.eye_offset) * 0.5f;
}

void swim(sim::SoldierAnim& s, sim::BodyState& body, float water) {
  const uint32_t flags = lower_flags(s);
  if (flags & ASM_CLIMBING) return;
  const float depth = std::max(0.0f, water - body.position.y);
  if (flags & ASM_SWIMMING) {
    // The end depth lies below the start depth so that the states do not flicker: at 0.4 m, where
    // a swimmer is held, he goes on swimming, while a walker at that depth does not start.
    if (depth >= SWIM_END_DEPTH_M) {
      if (water > body.position.y) body.position.y = water - SWIM_FLOAT_M;
    } else {
      go(s, s.lower, "Lb_EndSwim");
    }
  } else if (depth > SWIM_START_DEPTH_M) {
    go(s, s.lower, "Lb_StartSwim");
  }
}

void parachute_push(sim::SoldierAnim& s, sim::BodyState& body) {
  Vec3 d{};
  if (s.kit_factor_zero) {
    d = axis(body.orientation, 2);
  } else if (lower_is(s, "Lb_ParachuteFall")) {
    const Vec3 e = s.eye_axes[2];
    // The eye axes are relative to the body, so the view direction is turned into the world
    // through the body's axes.
    d = axis(body.orientation, 0) * e.x + axis(body.orientation, 1) * e.y + axis(body.orientation, 2) * e.z;
    // Looking up gives no lift. The direction is not rescaled, so the push gets weaker the higher
    // he looks.
    if (d.y > 0) d.y = 0;
  } else {
    return;
  }
  add_accel(body, d * s.parachute_speed);
}

// Poses the skeleton with the channel's animation when it plays one.
void pose_channel(sim::Skeleton& skeleton, const AnimationStateMachine& m, const AnimChannel& c) {
  if (!c.state || c.loop_mode == LoopMode::None) return;
  const size_t i = c.state->value;
  if (i >= m.state_animations.size() || m.state_animations[i].empty() || !m.state_animations[i][0]) return;
  skeleton::pose(skeleton, *m.state_animations[i][0], c.phase, c.blend, c.loop_mode == LoopMode::Looping);
}

}  // namespace

void aim(sim::SoldierAnim& soldier, float dt) {
  if (!soldier.machine) return;
  const AnimationStateMachine& m = *soldier.machine;
  const uint32_t flags = lower_flags(soldier);
  const char* pose = (flags & ASM_CROUCHING) ? "Ub_Crouch" : ((flags & ASM_LYING) ? "Ub_Lie" : "Ub_StandAim");
  soldier.upper.pose = find_state(m, pose);
  advance(soldier.lower, m, dt, soldier.item_name);
  // The lower channel has to advance first, because the upper one is handed the lower's new phase.
  soldier.upper.resume_phase = soldier.lower.phase;
  advance(soldier.upper, m, dt, soldier.item_name);
}

void refresh_pose(sim::SoldierAnim& soldier, float dt) {
  sim::SoldierAnim& s = soldier;
  if (!s.skeleton) return;
  s.pose_timer -= dt;
  if (s.pose_timer > 0) return;
  // The multiplication wraps at 64 bits by design. The high bits are used because the low bits of
  // such a generator repeat quickly; a remainder of 15 gives 1.0 s.
  s.pose_rng = s.pose_rng * 0x5851F42D4C957F2DULL + 0x14057B7EF767814FULL;
  s.pose_timer = static_cast<float>((s.pose_rng >> 33) % 30) / 30.0f + 0.5f;
  const uint16_t b = s.move_bits;
  float target = 0;
  if (b & (4 | 8)) {
    // Bit 4 or 8 gives the side and bit 1 or 2 reduces the lean; bit 2 also mirrors it. For
    // example 8 gives 0.8, 9 gives 0.5 and 10 gives -0.5.
    target = (b & (1 | 2)) ? ((b & 4) ? -0.4f : 0.5f) : ((b & 4) ? -0.8f : 0.8f);
    if (b & 2) target = -target;
  }
  s.lean_target = target;
  if (s.lean != s.lean_target) {
    const float step = 3.0f * dt;
    s.lean = s.lean < s.lean_target ? std::min(s.lean + step, s.lean_target) : std::max(s.lean - step, s.lean_target);
  }
  if (s.machine) {
    pose_channel(*s.skeleton, *s.machine, s.lower);
    pose_channel(*s.skeleton, *s.machine, s.upper);
  }
  const uint32_t flags = lower_flags(s);
  const sim::Aim a{.drift_pitch_deg = s.drift_pitch,
                   .drift_yaw_deg = s.drift_yaw,
                   .look_pitch_deg = s.look_pitch * -2.5f,
                   .look_yaw_deg = s.look_yaw * -3.0f,
                   .lean = s.lean,
                   .no_aim = (flags & ASM_LOCK_FREE_LOOK) != 0,
                   .prone = (flags & ASM_LYING) != 0};
  skeleton::compose(*s.skeleton, skeleton::aim_overrides(*s.skeleton, a), s.lean);
}

void upper_body(sim::SoldierAnim& soldier, sim::BodyState& body, sim::ContactAccumulator& contact,
                const world::Ground& ground, float dt) {
  sim::SoldierAnim& s = soldier;
  const float water = ground.water_level_m();
  upright(s, body, contact, ground);
  parachute_landing(s, body);
  if (contact.touching && in_explosion(s)) {
    go(s, s.lower, "Lb_Stand");
    go(s, s.upper, "Ub_StandAim");
  }
  // Cleared before fling runs, so a throw begun in this step ends only once a later contact sets
  // it again.
  contact.touching = false;
  // The queued aim steps when the input code queued any (the soldier step may have fed them already this tick,
  // leaving none), else one of this tick's length.
  if (s.aim_queue) {
    for (float step : *s.aim_queue) aim(s, step);
    // Without this the same steps would be played again next time. A queue that is present but
    // empty moves nothing, as dt is used only when there is no queue.
    s.aim_queue->clear();
  } else {
    aim(s, dt);
  }
  eye(s);
  fling(s, body);
  swim(s, body, water);
  parachute_push(s, body);
  refresh_pose(s, dt);
}

}  // namespace anim
