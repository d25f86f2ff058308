// A soldier's movement through his two animation channels: the lower-body step turns his control inputs into the
// inputs the machines see, switches stance, turns view and body and works out his walking velocity; the upper-body
// step keeps him upright, starts and ends swimming, and moves both channels' playback on.
#pragma once

#include <array>
#include <cstdint>

#include "sim/body.h"
#include "sim/firearms/weapon_state.h"
#include "sim/kit_item.h"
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

// What the weapon's spread reads of a lower-body step: the keys as the step leaves them, the stance and the jump.
struct SpreadKeys {
  float yaw = 0, throttle = 0, look_x = 0, look_y = 0;
  uint64_t stance = 0;
  bool jumping = false;
};

// What a lower-body step leaves for the soldier's weapon: the walking velocity of this tick (world, m/s; zero after
// a jump), whether the held weapon has nothing left to fire, and the keys its spread steps by.
struct LowerStep {
  sim::Vec3 walk_velocity;
  bool weapon_empty = false;
  SpreadKeys spread;
};

// The lower-body step of a soldier with control inputs.
LowerStep lower_body(sim::SoldierAnim& soldier, sim::BodyState& body, sim::ContactAccumulator& contact,
                     const world::Ground& ground, float dt);

// The upper-body step: upright, parachute and explosion landings, the explosion fling, aim, eye, swimming, the
// parachute push and the pose refresh of the skeleton.
void upper_body(sim::SoldierAnim& soldier, sim::BodyState& body, sim::ContactAccumulator& contact,
                const world::Ground& ground, float dt);

inline constexpr float PARACHUTE_FALL_SPEED = -8.0f;   // m/s: falling faster than this ...
inline constexpr float PARACHUTE_FALL_HEIGHT_M = 10.0f; // ... from higher than this starts the fall states
inline constexpr float PARACHUTE_LAND_SPEED = 2.0f;     // a slower vertical speed lands

// Opens or closes the parachute: the body's drag follows at the end of the soldier step and the channels play the
// opening or the landing. Nothing happens when it is already so.
void set_parachute(sim::SoldierAnim& soldier, bool open);

// Sets the upper channel's pose from the stance and moves both channels' playback on by dt.
void aim(sim::SoldierAnim& soldier, float dt);

// Poses the skeleton afresh from both channels and the aim every 0.5 to about 1.5 s; nothing without a skeleton.
void refresh_pose(sim::SoldierAnim& soldier, float dt);

// The walking ramps' look recoil: the short curve (indices 0 to 8) and the long one (0 to 20), used from the top
// index down as the recoil count falls.
inline constexpr std::array<float, 9> RECOIL_SHORT{0.0f, -0.01f, -0.03f, -0.05f, -0.07f, -0.1f, -0.13f, -0.16f, -0.2f};
inline constexpr std::array<float, 21> RECOIL_LONG{0.0f,   0.02f,  0.03f,  0.05f,  0.07f,  0.09f, 0.12f,
                                                    0.12f,  0.09f,  0.07f,  0.05f,  0.03f,  0.01f, -0.01f,
                                                    -0.03f, -0.05f, -0.07f, -0.1f,  -0.13f, -0.16f, -0.2f};
// The curve's value at `count` for the recoil mode (1 the long curve, else the short one); 0 beyond its end.
float recoil_value(uint32_t mode, uint32_t count);

// Whether the held weapon would let a shot go now: not held down, not reloading, ejecting or overheated, out of
// its fire interval, and with a round in the magazine (or none to count).
bool may_fire(const firearms::WeaponState& weapon);

// Fire is hidden from the machines while the weapon cannot answer it (the suppression of the lower-body step).
bool fire_suppressed(const firearms::WeaponState& weapon);

// One tick of an active kit part: the inputs that trigger and switch it, the flags of the lower state (bit 7 the
// jump of this tick) and whether kit parts may fire; returns the heat after cooling.
float kit_part_step(sim::KitItem& part, const sim::SoldierAnim& soldier, uint32_t flags, bool enabled);

// The ladder step of a soldier on a ladder: mounting, the fixed place across it, the climbing direction from the
// view's pitch and the stops. `throttle` is the view's c_PIThrottle (changed), `action` c_PIAction (changed).
// True while he climbs on: his walking then goes along the ladder.
bool ladder_step(sim::SoldierAnim& soldier, sim::BodyState& body, const world::Ground& ground, float& throttle,
                 float& action);

}  // namespace anim
