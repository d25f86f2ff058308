// The stand-in controller's walk until the walking body lands: the soldier turns toward a ground point with the
// mouse and pushes forward once he roughly faces it. No way search, no climbing: the straight line only.
#pragma once

#include <vector>

#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr float STRAIGHT_FACING_DEG = 30.0f;  // forward only within this of the goal
inline constexpr float STRAIGHT_ARRIVE_M = 3.0f;     // nothing pressed nearer than this
inline constexpr float STRAIGHT_LOOK_LIMIT = 8.0f;

// Appends the look and throttle inputs toward (x, z); nothing once within 3 m or for a goal that is not a number.
void walk_straight(const sim::BotView& view, float x, float z, std::vector<sim::ControlInput>& out);

}  // namespace life
