// Small numeric routines shared by object set-up, physics, weapons, the replica capture and the sight test:
// turning a rotation about an axis, packing a rotation into a quaternion of four signed 16-bit values, an
// aiming frame, and component-wise box and matrix formulas. Rotations are 3 × 3 of 32-bit floats stored as
// three columns (the images of the local x, y and z axes). No state.
#pragma once

#include <array>
#include <cstdint>

#include "sim/vectors.h"

namespace sim {

inline constexpr Mat3 IDENTITY3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr float DEG_TO_RAD_F32 = 0.017453292f;

// R(axis, angle) · m: every column of `m` turned right-handedly about the normalised axis. An angle of exactly 0
// gives `m`; the angle in radians is clamped to [-1000, 1000]; an axis shorter than 2^-11.5 gives the zero
// matrix; a not-a-number angle gives not-a-number.
Mat3 axis_angle_matrix(const Mat3& m, Vec3 axis, float angle_deg);

// The identity turned about its own y axis by yaw, then its own x by pitch, then its own z by roll (degrees):
// Ry(yaw) · Rx(pitch) · Rz(roll). The rotation sim::angles_rotation writes out, to float rounding but not to the
// bit; which callers build with which is said there.
Mat3 rotation_from_angles(float yaw_deg, float pitch_deg, float roll_deg);

// The quaternion of the stored values read as a matrix stored row by row (so the inverse rotation of a
// column-stored matrix), w made non-negative, each component × 32767 rounded half away from zero and clamped to
// 16 bits; packed x in bits 0-15, y in 16-31, z in 32-47, w in 48-63.
uint64_t matrix_to_quaternion(const Mat3& m);

// The four signed components of a packed quaternion (x, y, z, w).
std::array<int16_t, 4> unpack_quaternion(uint64_t packed);

// Column 2 the unit direction from a to b, column 0 up × that (normalised), column 1 column 2 × column 0. When
// a = b or the direction is parallel to `up`, columns 0 and 1 are zero.
Mat3 aim_basis(Vec3 a, Vec3 b, Vec3 up);

// The first three values of the first three points, as 32-bit floats (the fourth values and point unused).
std::array<Vec3, 3> select_points(const std::array<std::array<double, 4>, 4>& points);

// Component i: (min[i] + max[i]) × 0.5 × scale[i].
Vec3 scaled_box_centre(Vec3 min, Vec3 max, Vec3 scale);
// Component i: |scale[i]| × ((max[i] − min[i]) × 0.5).
Vec3 scaled_box_half_size(Vec3 min, Vec3 max, Vec3 scale);

// Component i: m[i]·v.x + m[i+3]·v.y + m[i+6]·v.z, where callers pass as v the values 0, 3 and 6 of another
// matrix (its first row).
Vec3 matrix_row_product(Vec3 v, const Mat3& m);

}  // namespace sim

namespace create {

// t + m · v, component by component.
sim::Vec3 column_transform(sim::Vec3 t, const sim::Mat3& m, sim::Vec3 v);

}  // namespace create
