// A walking bot's inputs: turning and running toward the walker's point, looking up or down a ladder or toward a
// way point at another height, the ladder's own climb and jump, the jump at a jump link, and the stall and anchor
// watches with the heading holds that get a stuck bot moving again. They change only the bot's walker record and
// the input lists they are handed, which keep their room from tick to tick.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/path_graph.h"
#include "bots/body/walker_state.h"
#include "bots/body/world.h"
#include "sim/bot_controller.h"

namespace life {

using body::GroundPoint;
using walker::WalkerState;

inline constexpr uint64_t INPUT_YAW = 0;           // c_PIYaw
inline constexpr uint64_t INPUT_THROTTLE = 3;      // c_PIThrottle
inline constexpr uint64_t INPUT_MOUSE_LOOK_X = 4;  // c_PIMouseLookX
inline constexpr uint64_t INPUT_MOUSE_LOOK_Y = 5;  // c_PIMouseLookY
inline constexpr uint64_t INPUT_ACTION = 9;        // c_PIAction: jump

inline constexpr float DEG_PER_RAD = 57.29578f;
inline constexpr float CLIMB_PITCH_DEG = 30.0f;    // the look up or down while climbing toward another height
inline constexpr float OTHER_LEVEL_M = 1.5f;       // a way point this far above or below the feet is climbed to
inline constexpr double JUMP_AFTER_S = 1.5;        // stalled this long: jump
inline constexpr double GIVE_UP_AFTER_S = 5.0;     // stalled this long: the point becomes a dead end
inline constexpr double ANCHOR_UNSTICK_S = 10.0;   // within 4 m of the anchor this long: a free heading
inline constexpr float ANCHOR_M = 4.0f;
inline constexpr double SIDE_STEP_HOLD_S = 2.0;
inline constexpr double ANCHOR_HOLD_S = 3.0;
inline constexpr double FREE_HEADING_HOLD_S = 6.0;

// The turn toward ground direction d from facing f, in degrees (positive: d lies to the right).
float turn_deg(GroundPoint f, GroundPoint d);
// The mouse-look-x value of a turn: clamp(turn × 0.4 / 3, -10, 10).
float turn_input(float turn);
// The mouse-look-y value that brings the look pitch toward `target_deg`: clamp((pitch - target) / 2.5, -4, 4) for
// the facing's vertical part `fy`.
float pitch_input(float fy, float target_deg);

// Turn and throttle toward direction `d` (the walker's point minus the bot's position), or no turn without one.
void steer_inputs(GroundPoint facing, std::optional<GroundPoint> d, std::vector<sim::ControlInput>& list);

struct ClimbPitch {
  bool climbing = false;
  float look = 0;  // the mouse-look-y value: toward ±30 degrees while climbing, else toward level
};
// Climbing while the first way point lies 1.5 m or more above or below the feet, and, when it is farther than 3 m,
// only while the soldier is on a ladder in its climbing state 1.
ClimbPitch climb_pitch(const WalkerState& walker, const sim::BotView& view);

// On a ladder toward a way point of known height: the turn and throttle inputs give way to a steady look and a
// climb, or a jump off once the point lies less than 1.5 m above and 3 m below the feet.
void ladder_inputs(const WalkerState& walker, const sim::BotView& view, std::vector<sim::ControlInput>& list);

// A jump when the bot runs toward its first way point across a jump link of the world's navigation-mesh graph
// (none without a mesh).
void link_jump(const WalkerState& walker, const sim::BotView& view, const body::BodyWorld& world,
               std::vector<sim::ControlInput>& list);

// The stall watch: seconds since the bot last came 1 m nearer to `target` (0 on a new target, without one or while
// it climbs a ladder toward a way point of known height).
double progress_watch(WalkerState& walker, const sim::BotView& view, std::optional<GroundPoint> target);

// While a heading is held: the bot turns toward it, runs and keeps jumping, the inputs in `out`, true. Otherwise
// the anchor watch: a bot that may walk and stayed within 4 m of its anchor for 10 s gets a free heading (unstick
// with a 3 s hold); false.
bool heading_inputs(WalkerState& walker, const sim::BotView& view, uint64_t& rng, bool may_walk,
                    std::vector<sim::ControlInput>& out);

}  // namespace life
