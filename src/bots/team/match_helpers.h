// Small measures the side's spawn choice, picture, air targets and think input share: horizontal distance between
// two points and the total order on 32-bit floats under which "nearest" is decided, so that a NaN distance has a
// fixed place (after every number) and two runs always pick the same thing.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "sim/vectors.h"

namespace team {

inline float flat_distance(float ax, float az, float bx, float bz) {
  const float dx = ax - bx;
  const float dz = az - bz;
  return std::sqrt(dx * dx + dz * dz);
}

inline float flat_distance(sim::Vec3 a, sim::Vec3 b) { return flat_distance(a.x, a.z, b.x, b.z); }

// IEEE 754 totalOrder over the bit patterns: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
inline int32_t total_key(float v) {
  const auto bits = std::bit_cast<int32_t>(v);
  return bits < 0 ? bits ^ 0x7fffffff : bits;
}
inline bool total_less(float a, float b) { return total_key(a) < total_key(b); }

}  // namespace team
