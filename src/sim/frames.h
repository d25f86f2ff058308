// Rotations and frames in 32-bit floats: the rotation of a (yaw, pitch, roll) triple in degrees,
// R = Ry(yaw) · Rx(pitch) · Rz(roll), matrices stored column by column (the columns are the local x, y and z axes
// in the parent's coordinates), and the composition of frames down a template tree. Each step rounds to float in
// the order written, so results repeat bit for bit.
#pragma once

#include "base/vec3.h"
#include "sim/body.h"
#include "sim/geometry.h"
#include "sim/vectors.h"

namespace sim {

inline constexpr float RADIANS_PER_DEGREE = DEG_TO_RAD_F32;

// Element (row, column) of a matrix stored column by column.
inline float at(const Mat3& m, int row, int col) { return m[static_cast<size_t>(col * 3 + row)]; }

// The rotation of (yaw, pitch, roll) in degrees, Ry(yaw) · Rx(pitch) · Rz(roll), written out from the 32-bit
// sines and cosines of the angles: how control objects spawned by name, the objects of object spawners and the
// children of a template tree are turned. sim::rotation_from_angles reaches the same rotation by turning the
// identity about its own y, x and z axes with 64-bit sines, as the level's placed vehicles, static obstacles,
// depot sites, carried spawn points, firing-position turns and bundle turns are built. The two agree to float
// rounding (within 1e-6 per element) but differ in the last bits for nearly every triple, and a game repeats bit
// for bit: each caller keeps the one its objects are built with, and swapping them moves every recorded digest.
Mat3 angles_rotation(Vec3 angles_deg);

// Where an object without a soldier part looks: its local z axis (forward), the third of the stored columns.
// The snapshots' quaternion of the same rotation is replica::orientation_quaternion.
Vec3 view_direction(const Mat3& rotation);

Mat3 multiply(const Mat3& a, const Mat3& b);
Vec3 multiply(const Mat3& m, Vec3 v);
Mat3 transpose(const Mat3& m);

// The frame `local` placed inside `parent`.
Frame compose(const Frame& parent, const Frame& local);

// A child's placement in a template tree: its position and the rotation of its three angles, narrowed to floats.
Frame placement_frame(base::Vec3d position, base::Vec3d angles_deg);

}  // namespace sim
