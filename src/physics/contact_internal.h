// Small vector helpers that the contact resolvers and the pair routine share.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/list_room.h"
#include "sim/body.h"

namespace contact::internal {

inline constexpr float EPS_UNIT = 1.1920929e-7f;  // 2^-23
// The room every part that can touch or be touched keeps in its logs from its first tick on: its ground contacts
// and one whole pair of a soldier's 17 points against it, so that the first meeting of a soldier and a vehicle
// logs without allocating.
inline constexpr size_t PART_LOG_ROOM = 32;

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

// Room in a part's logs for `entries` more of this call's entries, taken before the first one is written: the room
// follows the most a part's calls have ever needed in one tick, not the hits of the moment, so a body that meets
// its neighbours and the ground as it did before logs them without allocating.
inline void log_room(sim::MoverPart& part, size_t entries) {
  base::ensure_room(part.contact_log, part.contact_log.size() + entries);
  base::ensure_room(part.impulse_log, part.impulse_log.size() + entries);
}

}  // namespace contact::internal
