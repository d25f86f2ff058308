// The fixed steps of replicated values and the conversions between a float, its count of steps and back. A step
// is 1/s with s a power of two, so multiplying by s and by 1/s is exact and a quantised value survives the round
// trip through its integer bit for bit. Orientations travel as 16-bit quaternions of the object's own rotation.
#pragma once

#include <cstdint>

#include "replica/replica.h"
#include "sim/vectors.h"

namespace replica {

inline constexpr float POSITION_STEPS = 1024.0f;  // per metre
inline constexpr float VELOCITY_STEPS = 256.0f;   // per metre per second
inline constexpr float SPIN_STEPS = 1024.0f;      // per unit of angular velocity
inline constexpr float ANGLE_STEPS = 64.0f;       // per degree

// v × steps in 32-bit floats, rounded half away from zero, saturated to 32 bits; not-a-number gives 0.
int32_t to_steps(float v, float steps);
// n × (1 / steps) in 32-bit floats.
float from_steps(int32_t n, float steps);
// The value v keeps on the wire: from_steps(to_steps(v)).
float quantise(float v, float steps);
Vec3 quantise(Vec3 v, float steps);

// Per axis, to_steps(current) − to_steps(baseline) with wrap-around.
std::array<int32_t, 3> quantise_delta3(Vec3 current, Vec3 baseline, float steps);
// Per axis, from_steps(to_steps(value) + delta) with wrap-around.
Vec3 add_steps3(Vec3 value, const std::array<int32_t, 3>& delta, float steps);

// Component i plus the low 16 bits of difference i, wrapping.
Quaternion add_delta4(const Quaternion& q, const std::array<int32_t, 4>& delta);

// The nine values of a rotation stored column by column (the local axes), rearranged row by row: value 3r + c is
// row r, column c of the same matrix.
sim::Mat3 rows_of(const sim::Mat3& columns);

// The quaternion of an orientation stored column by column: the rotation that takes the object's local axes to
// its axes in the world, so (0, 0, 0, 32767) for the identity and (0, 23170, 0, 23170) for a quarter turn about y.
// The stored values are first rearranged row by row, the order the packing routine reads; packed as they are
// (sim::matrix_to_quaternion) they would give the transpose, the inverse rotation. Where the object looks is
// sim::view_direction, its local z axis.
Quaternion orientation_quaternion(const sim::Mat3& columns);

}  // namespace replica
