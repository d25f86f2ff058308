// Placements of template-tree children and placed objects: 4 × 4 matrices of 64-bit floats stored column by
// column, a point p going to M · (p, 1). Rotations are (yaw, pitch, roll) in degrees and compose as
// Ry(yaw) · Rx(pitch) · Rz(roll); the last row of every transform built here is (0, 0, 0, 1).
#pragma once

#include <array>
#include <cstdint>

#include "world/level_objects.h"

namespace world {

using Transform = std::array<double, 16>;  // element (row r, column c) at [c * 4 + r]

inline constexpr double DEG_TO_RAD = 0.017453292519943295;
inline constexpr double RAD_TO_DEG = 57.29577951308232;

inline constexpr Transform IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

inline double element(const Transform& m, int row, int col) { return m[col * 4 + row]; }

// The rotation of (yaw, pitch, roll) in the upper 3 × 3 block and the position in the fourth column.
Transform transform_of(const Vec3d& position, const Vec3d& rotation_deg);

// The identity moved by `offset`.
Transform translation(const Vec3d& offset);

// a · b: column j of the result is a · column j of b.
Transform matrix_product(const Transform& a, const Transform& b);

struct Placement {
  Vec3d position;      // [m]
  Vec3d rotation_deg;  // yaw, pitch, roll
};

// Position and angles back from a transform (pitch from asin of a clamped element, so a sheared matrix still
// gives numbers).
Placement placement_of(const Transform& m);

}  // namespace world

namespace scene {

// Rows i, j and k of M · (p, 1), in that order; the caller picks the rows to reorder axes. An index above 3 is a
// misuse that stops the program.
world::Vec3d transform_point(const world::Transform& m, uint32_t i, uint32_t j, uint32_t k, const world::Vec3d& p);

}  // namespace scene
