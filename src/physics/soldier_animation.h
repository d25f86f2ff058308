// The hit skeleton posed for a seat, and the segment test against a
// soldier (bone capsules) or any other object (its parts' meshes) that the simulation's clearance and hit tests
// use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sim/control_object.h"

namespace soldier {

// The soldier's skeleton posed with the first animation of the seat's two states (or of the states his channels
// hold, for a name that is not found), at time 0; with collapse_legs every bone below the pelvis takes the
// pelvis's transform. None for a soldier without a skeleton.
std::optional<sim::Skeleton> posed_skeleton(const sim::SoldierAnim& soldier, std::string_view lower_name,
                                            std::string_view upper_name, bool collapse_legs);

}  // namespace soldier

namespace skeleton {

// Triangles of this material never stop a segment tested against an object's parts.
inline constexpr uint32_t PART_HIT_SKIPPED_MATERIAL = 90;

// Appends to `out` one part hit (the nearest hit point, the mesh's normal there, its material) for every part of
// `parts` that the segment (start, start + delta) hits, in part order. A part is placed by `body` as the contact
// code places it and tested one-sided on its second collision mesh when it has more than one, else its first,
// passing over triangles of material 90; parts without collision meshes are never hit.
void collect_part_hits(std::span<const sim::MoverPart> parts, const sim::BodyState& body, sim::Vec3 start,
                       sim::Vec3 delta, std::vector<sim::HitRecord>& out);
// The same hits in a list of their own.
std::vector<sim::HitRecord> collect_part_hits(std::span<const sim::MoverPart> parts, const sim::BodyState& body,
                                              sim::Vec3 start, sim::Vec3 delta);

// The hits of the segment (start, start + delta) on an object: for a soldier with a skeleton one bone hit (the
// first capsule within reach) or none; for any other object (a vehicle, a soldier whose skeleton was not read) its
// part hits in part order.
std::vector<sim::HitRecord> soldier_segment_hit(const sim::ControlObject& object, sim::Vec3 start, sim::Vec3 delta);
// The same hits appended to `out`, for callers that refill a kept list (the projectile hit tests run every tick).
void soldier_segment_hit(const sim::ControlObject& object, sim::Vec3 start, sim::Vec3 delta,
                         std::vector<sim::HitRecord>& out);

}  // namespace skeleton
