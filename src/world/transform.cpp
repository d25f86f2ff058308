// Building, composing and taking apart placement transforms, all in 64-bit floats.
#include "world/transform.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/rows.h"

namespace world {

// Columns 0 to 2 are where the turned x, y and z axes point: a yaw of 90 alone takes +z, column 2,
// to (1, 0, 0), up to rounding.
Transform transform_of(const Vec3d& position, const Vec3d& rotation_deg) {
  double a = rotation_deg.x * DEG_TO_RAD, b = rotation_deg.y * DEG_TO_RAD, c = rotation_deg.z * DEG_TO_RAD;
  double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c), cc = std::cos(c);
  // Ry(a) · Rx(b) · Rz(c), written out column by column.
  return Transform{
      ca * cc + sa * sb * sc, cb * sc, -sa * cc + ca * sb * sc, 0,  // column 0
      -ca * sc + sa * sb * cc, cb * cc, sa * sc + ca * sb * cc, 0,  // column 1
      sa * cb, -sb, ca * cb, 0,                                     // column 2
      position.x, position.y, position.z, 1,                        // column 3
  };
}

Transform translation(const Vec3d& offset) {
  Transform m = IDENTITY;
  m[12] = offset.x;
  m[13] = offset.y;
  m[14] = offset.z;
  return m;
}

Transform matrix_product(const Transform& a, const Transform& b) {
  // Summed into a separate local, so a result assigned back over a or b cannot feed half-written
  // elements into later sums.
  Transform out{};
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += element(a, row, k) * element(b, k, col);
      out[col * 4 + row] = sum;
    }
  }
  return out;
}

Placement placement_of(const Transform& m) {
  // Elements (0, 2) and (2, 2) are sin(yaw) and cos(yaw), both times cos(pitch), which cancels in
  // atan2 while it is positive. Pitch comes back within -90 to 90, so a placement built with pitch
  // 120 returns as 60 with yaw and roll turned by 180, the same rotation.
  double yaw = std::atan2(element(m, 0, 2), element(m, 2, 2));
  double pitch = std::asin(std::clamp(-element(m, 1, 2), -1.0, 1.0));
  double roll = std::atan2(element(m, 1, 0), element(m, 1, 1));
  return Placement{
      .position = {element(m, 0, 3), element(m, 1, 3), element(m, 2, 3)},
      .rotation_deg = {yaw * RAD_TO_DEG, pitch * RAD_TO_DEG, roll * RAD_TO_DEG},
  };
}

}  // namespace world

namespace scene {

world::Vec3d transform_point(const world::Transform& m, uint32_t i, uint32_t j, uint32_t k, const world::Vec3d& p) {
  // Checked before the first read: row 4 would land on the next column's first element, and in the
  // last column on index 16, past the array.
  if (i > 3 || j > 3 || k > 3) base::fail(fmt::format("transform row {}, {}, {} beyond 3", i, j, k));
  auto row = [&](uint32_t r) {
    int ri = static_cast<int>(r);
    return world::element(m, ri, 0) * p.x + world::element(m, ri, 1) * p.y + world::element(m, ri, 2) * p.z +
           world::element(m, ri, 3);
  };
  return world::Vec3d{row(i), row(j), row(k)};
}

}  // namespace scene
