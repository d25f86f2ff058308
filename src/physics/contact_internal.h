// Small vector helpers that the contact resolvers and the pair routine share.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "sim/body.h"

namespace contact::internal {

inline constexpr float EPS_UNIT = 1.1920929e-7f;  // 2^-23

// The normalised vector: unchanged when already of unit length to within 2^-23, zero when nearly zero.
inline sim::Vec3 unit_or_zero(sim::Vec3 v) {
  const float l2 = dot(v, v);
  if (std::fabs(l2 - 1.0f) <= EPS_UNIT) return v;
  if (l2 < EPS_UNIT) return {};
  return v * (1.0f / std::sqrt(l2));
}

// A contact point in part coordinates scaled as the part's shapes are.
inline sim::Vec3 scaled(sim::Vec3 p, sim::Vec3 s) { return {p.x * s.x, p.y * s.y, p.z * s.z}; }

// The material of a contact point; a missing entry counts as material 0.
inline uint32_t point_material(const sim::MoverPart& part, size_t i) {
  return i < part.point_materials.size() ? part.point_materials[i] : 0u;
}

}  // namespace contact::internal
