// The once-a-tick step of a rigid body: the accumulated accelerations become velocity, position and orientation,
// drag acts in air and water, gravity is gathered for the next tick, and a quiet body counts down to rest. A body
// at rest (counter 0) or never integrated (negative) is not moved and gathers nothing.
#pragma once

#include "sim/body.h"
#include "sim/mover.h"

namespace physics {

inline constexpr float GRAVITY = -14.73f;              // m/s² along y, for every body
inline constexpr float REST_ACCEL2 = 2.5f;             // squared acceleration that keeps a body awake
inline constexpr float REST_MOTION2 = 0.25f;           // squared speed or spin that keeps a body awake
inline constexpr float ACCEL_LIMIT = 1000.0f;          // longer accelerations are scaled to this length
inline constexpr float CONTACT_ACCEL_LIMIT2 = 62500.0f;  // longer contact accelerations are left out of a step
inline constexpr float CONTACT_SPIN_LIMIT2 = 40000.0f;   // the same for a shaped body's contact turning
inline constexpr float WATER_DRAG = 25.0f;             // drag factor of a body fully under water
inline constexpr float DEGREES_PER_RADIAN = 57.2957763671875f;

// One step of `dt` seconds.
void settle(sim::BodyState& body, float dt);

// The tick's step of a Mover's body: a soldier's body never turns by itself and leaves its rest counter to
// others, so for it spin and turning are cleared and the counter is put back after the step.
void settle_mover(sim::Mover& mover, float dt);

// A push of `force` (as an acceleration) at a world point: it wakes the body unless its counter is negative and
// turns it about `position` + `centre_offset`.
void push(sim::BodyState& body, sim::Vec3 point, sim::Vec3 force);

}  // namespace physics
