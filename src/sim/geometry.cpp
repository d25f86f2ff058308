// The geometry routines. Rotations are built in 64-bit and narrowed at the end; the component formulas round
// each step to 32 bits in the order written.
#include "sim/geometry.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"

namespace sim {

Mat3 axis_angle_matrix(const Mat3& m, Vec3 axis, float angle_deg) {
  // The same bits come back unrounded, and this test comes before the axis test, so a zero axis
  // with angle 0 still gives `m` and not the zero matrix.
  if (angle_deg == 0.0f) return m;
  float theta = angle_deg * DEG_TO_RAD_F32;
  // 1000 radians is about 57296 degrees. A not-a-number angle passes through the clamp, since both
  // of its comparisons are false.
  theta = std::clamp(theta, -1000.0f, 1000.0f);
  const double s = std::sin(static_cast<double>(theta));
  const double c = std::cos(static_cast<double>(theta));
  double x = axis.x, y = axis.y, z = axis.z;
  const double len2 = x * x + y * y + z * z;
  constexpr double EPS = 1.0 / 8388608.0;  // 2^-23
  // Leaving here keeps the division by the length below away from zero.
  if (len2 < EPS) return Mat3{};
  // An axis already unit to within 2^-23 in squared length is used as it stands, without another
  // rounding.
  if (!(std::fabs(len2 - 1.0) < EPS)) {
    const double len = std::sqrt(len2);
    x /= len, y /= len, z /= len;
  }
  // Rodrigues: R = I + s·K + (1 − c)·K², K the cross-product matrix of the unit axis; r[row][col].
  const double t = 1.0 - c;
  const double r[3][3] = {
      {c + t * x * x, t * x * y - s * z, t * x * z + s * y},
      {t * x * y + s * z, c + t * y * y, t * y * z - s * x},
      {t * x * z - s * y, t * y * z + s * x, c + t * z * z},
  };
  Mat3 out{};
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) {
      // Row of r times column of m puts the new turn on the left, in the parent's coordinates; the
      // sum stays in 64 bits and rounds once, at the store.
      double sum = r[row][0] * m[col * 3 + 0] + r[row][1] * m[col * 3 + 1] + r[row][2] * m[col * 3 + 2];
      out[col * 3 + row] = static_cast<float>(sum);
    }
  }
  return out;
}

Mat3 rotation_from_angles(float yaw_deg, float pitch_deg, float roll_deg) {
  // Each later axis is read from the matrix turned so far, which is what makes the turns local.
  // With yaw 90 the x column becomes about (0, 0, -1), and pitch then turns about that. Reordering
  // the calls gives another rotation.
  Mat3 m = axis_angle_matrix(IDENTITY3, {0, 1, 0}, yaw_deg);
  m = axis_angle_matrix(m, {m[0], m[1], m[2]}, pitch_deg);
  return axis_angle_matrix(m, {m[6], m[7], m[8]}, roll_deg);
}

uint64_t matrix_to_quaternion(const Mat3& f) {
  double m[9];
  for (int i = 0; i < 9; ++i) m[i] = f[i];
  double x, y, z, w;
  const double tr = m[0] + m[4] + m[8];
  // The branches divide by four times a component that is large enough: for a true rotation s is
  // at least 2 in each of them. A half turn about x has diagonal 1, -1, -1 and trace -1, so the
  // next branch takes s = 4 and x = 1.
  if (tr > 0) {
    double s = 2.0 * std::sqrt(tr + 1.0);
    w = s / 4, x = (m[7] - m[5]) / s, y = (m[2] - m[6]) / s, z = (m[3] - m[1]) / s;
  } else if (m[0] > m[4] && m[0] > m[8]) {
    double s = 2.0 * std::sqrt(1.0 + m[0] - m[4] - m[8]);
    x = s / 4, y = (m[1] + m[3]) / s, z = (m[2] + m[6]) / s, w = (m[7] - m[5]) / s;
  } else if (m[4] > m[8]) {
    double s = 2.0 * std::sqrt(1.0 + m[4] - m[0] - m[8]);
    y = s / 4, x = (m[1] + m[3]) / s, z = (m[5] + m[7]) / s, w = (m[2] - m[6]) / s;
  } else {
    double s = 2.0 * std::sqrt(1.0 + m[8] - m[0] - m[4]);
    z = s / 4, x = (m[2] + m[6]) / s, y = (m[5] + m[7]) / s, w = (m[3] - m[1]) / s;
  }
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  // q and -q are the same rotation, so the sign is flipped to keep w from being negative; with w =
  // 0 the signs stay as computed.
  const double k = w < 0 ? -1.0 : 1.0;
  uint64_t packed = 0;
  int shift = 0;
  for (double c : {x, y, z, w}) {
    int16_t v = base::round_away_saturate<int16_t>(c * k / n * 32767.0);
    // The step through uint16_t stops sign extension: -1 must fill its own 16 bits as 0xFFFF and
    // not set the bits of the components above it.
    packed |= static_cast<uint64_t>(static_cast<uint16_t>(v)) << shift;
    shift += 16;
  }
  return packed;
}

std::array<int16_t, 4> unpack_quaternion(uint64_t packed) {
  return {static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>((packed >> 16) & 0xFFFF),
          static_cast<int16_t>((packed >> 32) & 0xFFFF), static_cast<int16_t>((packed >> 48) & 0xFFFF)};
}

Mat3 aim_basis(Vec3 a, Vec3 b, Vec3 up) {
  Vec3 f = b - a;
  float ff = base::dot(f, f);
  // When a = b, f stays zero and both cross products below are zero too.
  if (ff > 0.0f) f = f * (1.0f / std::sqrt(ff));
  Vec3 r = base::cross(up, f);
  float rr = base::dot(r, r);
  if (rr > 0.0f) r = r * (1.0f / std::sqrt(rr));
  // f and r are perpendicular and of unit length here, so v needs no normalising. With up (0, 1,
  // 0) and f (0, 0, 1), r is (1, 0, 0) and v is (0, 1, 0).
  Vec3 v = base::cross(f, r);
  return {r.x, r.y, r.z, v.x, v.y, v.z, f.x, f.y, f.z};
}

std::array<Vec3, 3> select_points(const std::array<std::array<double, 4>, 4>& p) {
  std::array<Vec3, 3> out;
  for (size_t i = 0; i < 3; ++i) {
    out[i] = {static_cast<float>(p[i][0]), static_cast<float>(p[i][1]), static_cast<float>(p[i][2])};
  }
  return out;
}

Vec3 scaled_box_centre(Vec3 min, Vec3 max, Vec3 scale) {
  return {(min.x + max.x) * 0.5f * scale.x, (min.y + max.y) * 0.5f * scale.y, (min.z + max.z) * 0.5f * scale.z};
}

Vec3 scaled_box_half_size(Vec3 min, Vec3 max, Vec3 scale) {
  // The absolute value keeps the half size from going negative under a mirroring scale, while the
  // centre keeps the sign: -1 to 3 scaled by -2 has centre -2 and half size 4, the span -6 to 2.
  return {std::fabs(scale.x) * ((max.x - min.x) * 0.5f), std::fabs(scale.y) * ((max.y - min.y) * 0.5f),
          std::fabs(scale.z) * ((max.z - min.z) * 0.5f)};
}

Vec3 matrix_row_product(Vec3 v, const Mat3& m) {
  return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
          m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

}  // namespace sim

namespace create {

sim::Vec3 column_transform(sim::Vec3 t, const sim::Mat3& m, sim::Vec3 v) {
  // The sum starts from t and rounds left to right, so adding t to a finished product could differ
  // in the last bits.
  return {t.x + m[0] * v.x + m[3] * v.y + m[6] * v.z, t.y + m[1] * v.x + m[4] * v.y + m[7] * v.z,
          t.z + m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

}  // namespace create
