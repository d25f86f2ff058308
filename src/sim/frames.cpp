// Rotation and frame arithmetic of the template readers.
#include "sim/frames.h"

#include <cmath>

namespace sim {

// Angles are yaw, pitch and roll in x, y and z. The product applies roll about z first, then pitch
// about x, then yaw about y. Each source row below is one column of the matrix.
Mat3 angles_rotation(Vec3 angles_deg) {
  const float a0 = angles_deg.x * RADIANS_PER_DEGREE, a1 = angles_deg.y * RADIANS_PER_DEGREE,
              a2 = angles_deg.z * RADIANS_PER_DEGREE;
  const float s0 = std::sin(a0), c0 = std::cos(a0), s1 = std::sin(a1), c1 = std::cos(a1), s2 = std::sin(a2),
              c2 = std::cos(a2);
  return Mat3{c0 * c2 + s0 * s1 * s2, c1 * s2,  c0 * s1 * s2 - s0 * c2,   // local x axis
              s0 * s1 * c2 - c0 * s2, c1 * c2,  s0 * s2 + c0 * s1 * c2,   // local y axis
              s0 * c1,                -s1,      c0 * c1};                 // local z axis
}

// The third column, the local z axis. A positive pitch lowers it: 90 degrees gives about (0, −1,
// 0).
Vec3 view_direction(const Mat3& rotation) { return {rotation[6], rotation[7], rotation[8]}; }


// The result applies `b` first, then `a`. Storage is by column, so row 1 of column 2 is element 7.
Mat3 multiply(const Mat3& a, const Mat3& b) {
  Mat3 out{};
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) {
      out[static_cast<size_t>(col * 3 + row)] =
          at(a, row, 0) * at(b, 0, col) + at(a, row, 1) * at(b, 1, col) + at(a, row, 2) * at(b, 2, col);
    }
  }
  return out;
}

Vec3 multiply(const Mat3& m, Vec3 v) {
  return {at(m, 0, 0) * v.x + at(m, 0, 1) * v.y + at(m, 0, 2) * v.z,
          at(m, 1, 0) * v.x + at(m, 1, 1) * v.y + at(m, 1, 2) * v.z,
          at(m, 2, 0) * v.x + at(m, 2, 1) * v.y + at(m, 2, 2) * v.z};
}

// For a pure rotation this is also the inverse.
Mat3 transpose(const Mat3& m) { return Mat3{m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}; }

// The local offset is in the parent's axes, so it is rotated before the parent's position is
// added. With the parent at (10, 0, 0) and yawed 90 degrees, a local (0, 0, 2) lands at about (12,
// 0, 0).
Frame compose(const Frame& parent, const Frame& local) {
  return Frame{.rotation = multiply(parent.rotation, local.rotation),
               .position = parent.position + multiply(parent.rotation, local.position)};
}

Frame placement_frame(base::Vec3d position, base::Vec3d angles_deg) {
  return Frame{.rotation = angles_rotation({static_cast<float>(angles_deg.x), static_cast<float>(angles_deg.y),
                                                 static_cast<float>(angles_deg.z)}),
               .position = {static_cast<float>(position.x), static_cast<float>(position.y),
                            static_cast<float>(position.z)}};
}

}  // namespace sim
