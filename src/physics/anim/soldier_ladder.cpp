// Ladders and active kit parts of the soldier's lower-body step. A climber hangs 0.48 m off the ladder's face at a
// place across it that is fixed once per climb, and moves only along the ladder; a kit part pushes the body while
// its trigger is held, heating up, and turns itself off when hot.
#include <algorithm>

#include "physics/anim/soldier_common.h"
#include "physics/anim/soldier_motion.h"
#include "physics/anim/soldier_reactions.h"
#include "world/ground.h"

namespace anim {
namespace {

using namespace detail;
using sim::Vec3;

inline constexpr float HANG_OFF_M = 0.48f;       // the climber's distance from the ladder's face
inline constexpr float SIDE_MARGIN_M = 0.4f;     // kept clear of the ladder's sides
inline constexpr float BOTTOM_ZONE_M = 1.6f;     // climbing down stops this high above the ladder's foot
inline constexpr float TOP_ZONE_M = 0.8f;        // the top exit starts this far under the ladder's top
inline constexpr float MOUNT_CLEARANCE_M = 0.48f;
inline constexpr float MOUNT_FACING = 0.8f;      // cosine between the body's facing and the ladder's
inline constexpr float GROUND_STOP_M = 0.5f;     // climbing down stops on ground this far above the feet

void hang(sim::SoldierAnim& s, sim::BodyState& body, Vec3 d) {
  const sim::LadderFrame& l = s.ladder;
  float a = s.ladder_across;
  if (a == sim::LADDER_ACROSS_UNSET) {
    a = bound(base::dot(d, l.axes[0]), l.min.x + SIDE_MARGIN_M, l.max.x - SIDE_MARGIN_M);
    s.ladder_across = a;
  }
  const float u = base::dot(d, l.axes[1]);
  for (size_t i = 0; i < 3; ++i) set_axis(body.orientation, i, l.axes[i]);
  body.position = l.origin + l.axes[0] * a + l.axes[1] * u - l.axes[2] * HANG_OFF_M;
}

}  // namespace

bool ladder_step(sim::SoldierAnim& soldier, sim::BodyState& body, const world::Ground& ground, float& throttle,
                 float& action) {
  sim::SoldierAnim& s = soldier;
  const sim::LadderFrame& l = s.ladder;
  float t = std::fabs(throttle) < 0.001f ? 0.0f : throttle;
  bool stop = lower_is(s, "StopClimbing") || action != 0;
  if (s.ladder_pending != 0) {
    const Vec3 p = body.position;
    const float c = base::dot(axis(body.orientation, 2), l.axes[2]);
    const bool below = p.y < l.origin.y;
    const bool above = p.y > l.origin.y;
    const bool clear = ground.height_normal(p.x, p.z).height_m - p.y < MOUNT_CLEARANCE_M;
    if (!(t > 0 && clear && ((below && c > MOUNT_FACING) || (above && c < -MOUNT_FACING)))) {
      s.on_ladder = 0;
      return false;
    }
    s.ladder_pending = 0;
    go(s, s.lower, "Lb_ClimbLadder1");
    go(s, s.upper, "Ub_ClimbLadder1");
    s.look_yaw = 0;
    s.drift_yaw = 0;
    if (above) hang(s, body, body.position - l.origin - Vec3{0, 2, 0});
    stop = false;
  }
  hang(s, body, body.position - l.origin);
  if (t != 0) {
    if (s.look_pitch > 0) {
      t = 1;
    } else if (s.look_pitch < 0) {
      t = -1;
    }
  }
  const float h = base::dot(body.position - l.origin, l.axes[1]);
  bool ground_test = true;
  if (h < l.min.y + BOTTOM_ZONE_M && t < 0) {
    stop = true;
  } else if (h > l.max.y - TOP_ZONE_M) {
    const bool exit = lower_is(s, "Lb_ClimbLadderExit");
    const bool end = lower_is(s, "Lb_ClimbLadderEnd1");
    if (t > 0) {
      if (exit) {
        t = 1;
      } else {
        stop = true;
        if (end) t = 1;
      }
    } else if (exit || end) {
      t = 1;
      ground_test = false;
    }
  }
  if (ground_test && t < 0) {
    const Vec3 p = body.position;
    if (ground.height_normal(p.x, p.z).height_m - p.y > GROUND_STOP_M) stop = true;
  }
  throttle = t;
  if (stop) {
    reset_to_stand(s, body);
    action = 0;
    return false;
  }
  return true;
}

float kit_part_step(sim::KitItem& part, const sim::SoldierAnim& soldier, uint32_t flags, bool enabled) {
  const sim::ActiveKitPartTemplate& t = *part.part;
  const auto held = [&](uint64_t i) { return i <= 54 && pressed(soldier, i); };
  if (part.state == sim::KitPartMode::SwitchedOff) {
    if (held(t.activater)) part.state = sim::KitPartMode::Off;
  } else {
    if ((flags & t.negative_mask) != 0 || (t.positive_mask & ~flags) != 0 || part.heat >= 1) {
      part.state = sim::KitPartMode::Off;
    } else if (held(t.trigger) && part.timer <= 0) {
      part.granted = enabled;
      if (enabled) {
        part.state = sim::KitPartMode::Active;
        part.heat += t.active_heat_per_tick;
        part.timer = t.burst_period;
      } else {
        part.state = sim::KitPartMode::Passive;
        part.heat += t.passive_heat_per_tick;
      }
    } else {
      part.state = sim::KitPartMode::Passive;
      part.heat += t.passive_heat_per_tick;
    }
    if (held(t.activater)) part.state = sim::KitPartMode::SwitchedOff;
  }
  part.timer -= 0.0333f;
  part.heat = std::max(0.0f, part.heat - t.cooling_per_tick);
  return part.heat;
}

}  // namespace anim
