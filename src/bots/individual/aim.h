// The aim step and the line-of-fire checks of one bot: turning the view toward a point with two look inputs and
// telling whether the aim is good enough, holding fire while a team-mate or a wall stands in the line, the two
// team-mate tests the target choice and the vehicle path share, and the input filter that holds a turning bot still.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "bots/individual/fire_state.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr float DEG_PER_RAD = 57.29578f;
inline constexpr float AIMED_YAW_DEG = 3.0f;        // aimed only below this yaw error
inline constexpr float MATE_RAISE_M = 0.3f;         // a team-mate's point is raised so much
inline constexpr float LINE_RADIUS_SQ = 2.25f;      // the line test's radius, 1.5 m, squared
inline constexpr float LINE_BEYOND = 1.05f;         // ... up to 5 % beyond the target
inline constexpr float CONE_BASE_M = 0.6f;          // the cone test's radius at the muzzle
inline constexpr float CONE_WIDENING = 0.02f;       // ... widening with the distance along the line
inline constexpr float GUN_RAISE_M = 0.6f;          // the gun point above the body position
inline constexpr float WALL_AHEAD_MAX_M = 12.0f;    // the probe along the view reaches at most this far

// The forward axis of a frame (its third column).
inline sim::Vec3 forward_of(const sim::Mat3& axes) { return {axes[6], axes[7], axes[8]}; }
// The signed yaw angle [deg] from the forward axis to `d` in the ground plane.
float yaw_to(const sim::Mat3& axes, sim::Vec3 d);

// Appends c_PIMouseLookX and c_PIMouseLookY toward `to` (the state's aim offset added), stores the errors in
// `aim_error` and answers whether the aim is within 3 degrees of yaw and `pitch_tolerance` of pitch.
bool aim_at(FireState& state, std::vector<sim::ControlInput>& out, const sim::Mat3& axes, sim::Vec3 from,
            sim::Vec3 to, float max_turn, float pitch_tolerance);

// The line-of-fire check before the firing decision: a team-mate (line or cone test), then with `wall_checks`
// the three wall tests, then a vehicle's hull other than the target's on the line from the gun ("wall_gun"); the
// answer stays in `reason_held` and `held_reason`.
void fire_check(FireState& state, const sim::BotView& view, bool wants_fire, sim::Vec3 aim_point,
                std::span<const sim::PlayerView> views);

// The line of fire from `gun` to `aim_point` runs into a vehicle's hull other than the shooter's own (when he sits
// in one) and the target's; `hits` is the hull test's kept list.
bool hull_between(const sim::BotView& view, sim::Vec3 gun, sim::Vec3 aim_point, std::optional<sim::PlayerRow> target,
                  std::vector<sim::HitRecord>& hits);
// As above for the fire state's target, with the state's kept list.
bool hull_between(const sim::BotView& view, sim::Vec3 gun, sim::Vec3 aim_point, FireState& state);

// A team-mate (raised 0.3 m) within 1.5 m of the segment, up to 5 % beyond its end.
bool friend_in_line(sim::Vec3 from, sim::Vec3 to, std::span<const sim::Vec3> mates);
// A team-mate inside the cone that widens from 0.6 m along the segment; the side (-1 or +1) of the first one.
std::optional<float> friend_in_cone(sim::Vec3 from, sim::Vec3 to, std::span<const sim::Vec3> mates);

// Removes every yaw, throttle, action, walk, lie and crouch input; the others keep their order.
void drop_motion_inputs(std::vector<sim::ControlInput>& out);

}  // namespace life
