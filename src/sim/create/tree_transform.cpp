// The tree transform, computed step by step in 32-bit floats in a fixed order so that every reader places a
// node at the same bits.
#include "sim/create/tree_transform.h"

#include <cmath>

#include "sim/geometry.h"

namespace create {

namespace {

constexpr float DEG_TO_RAD_F32 = 0.017453292f;

// Column i of m.
sim::Vec3 column(const sim::Mat3& m, int i) { return {m[i * 3], m[i * 3 + 1], m[i * 3 + 2]}; }

// m · v.
sim::Vec3 rotate(const sim::Mat3& m, sim::Vec3 v) {
  return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
          m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

}  // namespace

sim::Vec3 point_in(const Transform& frame, sim::Vec3 local) {
  return column_transform(frame.position, frame.rotation, local);
}

Transform child_transform(const Transform& parent, const base::Vec3d& offset, const base::Vec3d& rotation_deg) {
  const sim::Vec3 local{static_cast<float>(offset.x), static_cast<float>(offset.y), static_cast<float>(offset.z)};
  const float y = static_cast<float>(rotation_deg.x) * DEG_TO_RAD_F32;
  const float p = static_cast<float>(rotation_deg.y) * DEG_TO_RAD_F32;
  const float r = static_cast<float>(rotation_deg.z) * DEG_TO_RAD_F32;
  const float sy = std::sin(y), cy = std::cos(y);
  const float sp = std::sin(p), cp = std::cos(p);
  const float sr = std::sin(r), cr = std::cos(r);
  // E = Ry(yaw) · Rx(pitch) · Rz(roll), by columns.
  const sim::Mat3 e{cy * cr + sy * sp * sr, cp * sr, cy * sp * sr - sy * cr,
                    sy * sp * cr - cy * sr, cp * cr, cy * sp * cr + sy * sr,
                    sy * cp,                -sp,     cy * cp};
  Transform child;
  child.position = point_in(parent, local);
  for (int i = 0; i < 3; ++i) {
    sim::Vec3 c = rotate(parent.rotation, column(e, i));
    child.rotation[i * 3] = c.x;
    child.rotation[i * 3 + 1] = c.y;
    child.rotation[i * 3 + 2] = c.z;
  }
  return child;
}

}  // namespace create
