// Segment tests against an object's parts, for objects that have no bone capsules: vehicles, and soldiers whose
// skeleton could not be read. Each part with collision meshes is placed where the contact code places it and
// tested on its finer mesh; a part adds at most one record, its nearest hit, and records follow part order.
#include "physics/soldier_animation.h"

#include "physics/contact_pass.h"
#include "sim/obstacle/segment_tests.h"

namespace skeleton {

void collect_part_hits(std::span<const sim::MoverPart> parts, const sim::BodyState& body, sim::Vec3 start,
                       sim::Vec3 delta, std::vector<sim::HitRecord>& out) {
  for (const sim::MoverPart& part : parts) {
    if (part.collision_meshes.empty()) continue;
    // The second mesh, when there is one, is the finer shape a hit is measured on.
    const auto& mesh = part.collision_meshes[part.collision_meshes.size() > 1 ? 1 : 0];
    if (!mesh) continue;
    // Parts carry no shape frames, so the reference point is the frame's own origin.
    const sim::Frame frame = contact::part_world_transform(part, body);
    const obstacle::SegmentHit hit = obstacle::segment_hit(*mesh, frame.rotation, frame.position, part.shape_scale,
                                                           start, delta, false, PART_HIT_SKIPPED_MATERIAL);
    if (hit.hit == 0) continue;
    out.push_back(sim::HitRecord{.kind = sim::HitKind::Part,
                                 .point = hit.point,
                                 .normal = hit.normal,
                                 .material = hit.material,
                                 .bone_flag = 0});
  }
}

std::vector<sim::HitRecord> collect_part_hits(std::span<const sim::MoverPart> parts, const sim::BodyState& body,
                                              sim::Vec3 start, sim::Vec3 delta) {
  std::vector<sim::HitRecord> out;
  collect_part_hits(parts, body, start, delta, out);
  return out;
}

}  // namespace skeleton
