// The quantisation steps and the orientation conversions of the replicas.
#include "replica/quantise.h"

#include <cmath>

#include "base/numbers.h"
#include "sim/geometry.h"

namespace replica {

int32_t to_steps(float v, float steps) {
  const float x = v * steps;
  // From 2^23 up every float is a whole number (and not-a-number or an infinity is no number at all): only the
  // saturation is left. Below, the fraction x − trunc(x) is exact, so halves are seen exactly.
  if (!(std::fabs(x) < 8388608.0f)) return base::saturate_cast<int32_t>(x);
  int32_t n = static_cast<int32_t>(x);
  const float fraction = x - static_cast<float>(n);
  if (fraction >= 0.5f) ++n;
  if (fraction <= -0.5f) --n;
  return n;
}

float from_steps(int32_t n, float steps) { return static_cast<float>(n) * (1.0f / steps); }

float quantise(float v, float steps) { return from_steps(to_steps(v, steps), steps); }

Vec3 quantise(Vec3 v, float steps) { return {quantise(v.x, steps), quantise(v.y, steps), quantise(v.z, steps)}; }

namespace {
int32_t wrapping_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t wrapping_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

std::array<int32_t, 3> quantise_delta3(Vec3 current, Vec3 baseline, float steps) {
  return {wrapping_sub(to_steps(current.x, steps), to_steps(baseline.x, steps)),
          wrapping_sub(to_steps(current.y, steps), to_steps(baseline.y, steps)),
          wrapping_sub(to_steps(current.z, steps), to_steps(baseline.z, steps))};
}

Vec3 add_steps3(Vec3 value, const std::array<int32_t, 3>& delta, float steps) {
  return {from_steps(wrapping_add(to_steps(value.x, steps), delta[0]), steps),
          from_steps(wrapping_add(to_steps(value.y, steps), delta[1]), steps),
          from_steps(wrapping_add(to_steps(value.z, steps), delta[2]), steps)};
}

Quaternion add_delta4(const Quaternion& q, const std::array<int32_t, 4>& delta) {
  Quaternion out{};
  for (size_t i = 0; i < 4; ++i) {
    uint16_t sum = static_cast<uint16_t>(static_cast<uint16_t>(q[i]) + static_cast<uint16_t>(delta[i] & 0xFFFF));
    out[i] = static_cast<int16_t>(sum);
  }
  return out;
}

sim::Mat3 rows_of(const sim::Mat3& m) { return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}; }

Quaternion orientation_quaternion(const sim::Mat3& columns) {
  // The packing routine reads its nine values row by row; handed the column-stored values as they are, it would
  // give the inverse rotation.
  return sim::unpack_quaternion(sim::matrix_to_quaternion(rows_of(columns)));
}

}  // namespace replica
