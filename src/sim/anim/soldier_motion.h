// A soldier's movement through his two animation channels: the lower-body step turns his control inputs into the
// inputs the machines see, switches stance, turns view and body and works out his walking velocity; the upper-body
// step keeps him upright, starts and ends swimming, and moves both channels' playback on.
#pragma once

#include <array>
#include <cstdint>

#include "sim/body.h"
#include "sim/soldier.h"

namespace world {
class Ground;
}

namespace anim {

// Control inputs the soldier's movement reads (PlayerInput indices).
inline constexpr uint64_t INPUT_YAW = 0;         // c_PIYaw: sideways walking
inline constexpr uint64_t INPUT_THROTTLE = 3;    // c_PIThrottle: forward and back
inline constexpr uint64_t INPUT_LOOK_X = 4;      // c_PIMouseLookX
inline constexpr uint64_t INPUT_LOOK_Y = 5;      // c_PIMouseLookY
inline constexpr uint64_t INPUT_ACTION = 9;      // c_PIAction: jump
inline constexpr uint64_t INPUT_WALK = 12;       // c_PIWalk
inline constexpr uint64_t INPUT_ALT_FIRE = 23;   // c_PIAltFire
inline constexpr uint64_t INPUT_LIE = 28;        // c_PILie
inline constexpr uint64_t INPUT_CROUCH = 29;     // c_PICrouch

inline constexpr int32_t SOUND_JUMP = 4;         // c_sstjump: a state that is itself a jump takes no other
inline constexpr int32_t WALK_RAMP_MAX = 127;
inline constexpr float LOOK_YAW_MIN = -14.0f;    // look units the view turns against a standing body
inline constexpr float LOOK_YAW_MAX = 20.0f;
inline constexpr float LOOK_PITCH_LIMIT = 38.0f;
inline constexpr float DRIFT_LIMIT = 30.0f;
inline constexpr float SWIM_START_DEPTH_M = 0.43f;  // deeper than this a walker starts to swim
inline constexpr float SWIM_END_DEPTH_M = 0.35f;    // shallower than this a swimmer stands up
inline constexpr float SWIM_FLOAT_M = 0.4f;         // a swimmer floats this far below the surface

enum class Stance : uint8_t { Standing = 0, Crouching = 1, Lying = 2 };

// The flags of the lower channel's state; 0 without one.
uint32_t lower_flags(const sim::SoldierAnim& soldier);

// Crouching when the flags say crouching, else lying when they say lying, else standing.
Stance stance(uint32_t flags);

// Turns each axis of the orientation about the world's vertical by `degrees`.
void turn_about_vertical(sim::Mat3& orientation, float degrees);

// The lower-body step of a soldier with control inputs; the walking velocity of this tick (world, m/s), zero
// after a jump.
sim::Vec3 lower_body(sim::SoldierAnim& soldier, sim::BodyState& body, sim::SoldierTouch& touch,
                     const world::Ground& ground, float dt);

// The upper-body step: upright, swimming, and the playback of both channels.
void upper_body(sim::SoldierAnim& soldier, sim::BodyState& body, sim::SoldierTouch& touch,
                const world::Ground& ground, float dt);

inline constexpr float PARACHUTE_FALL_SPEED = -8.0f;   // m/s: falling faster than this ...
inline constexpr float PARACHUTE_FALL_HEIGHT_M = 10.0f; // ... from higher than this starts the fall states
inline constexpr float PARACHUTE_LAND_SPEED = 2.0f;     // a slower vertical speed lands

// Opens or closes the parachute: the body's drag follows at the end of the soldier step and the channels play the
// opening or the landing. Nothing happens when it is already so.
void set_parachute(sim::SoldierAnim& soldier, bool open);

// Sets the upper channel's pose from the stance and moves both channels' playback on by dt.
void aim(sim::SoldierAnim& soldier, float dt);

}  // namespace anim
