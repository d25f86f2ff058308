// The straight walk of the stand-in controller, steered as the seat approach steers: the signed ground angle from
// the eye's forward axis to the goal turned at the aim step's rate (0.4 / 3 of it), which does not overshoot.
#include "bots/individual/stand_in_walk.h"

#include <algorithm>
#include <cmath>

#include "bots/individual/aim.h"
#include "bots/individual/fire_state.h"

namespace life {

void walk_straight(const sim::BotView& view, float x, float z, std::vector<sim::ControlInput>& out) {
  const sim::Vec3 d{x - view.position.x, 0, z - view.position.z};
  const float distance = std::sqrt(d.x * d.x + d.z * d.z);
  if (!(distance >= STRAIGHT_ARRIVE_M)) return;
  const float angle = yaw_to(view.axes, d);
  if (!std::isfinite(angle)) return;
  out.push_back({.input = INPUT_LOOK_X, .value = std::clamp(0.4f * angle / 3.0f, -STRAIGHT_LOOK_LIMIT, STRAIGHT_LOOK_LIMIT)});
  out.push_back({.input = INPUT_THROTTLE, .value = std::fabs(angle) < STRAIGHT_FACING_DEG ? 1.0f : 0.0f});
}

}  // namespace life
