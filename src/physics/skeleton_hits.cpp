// Segment tests against a soldier's bone capsules: the segment is taken into the skeleton's frame and measured
// against each capsule's axis in list order; the first capsule within reach is the hit, not the nearest.
#include "sim/skeleton.h"

#include <algorithm>

namespace skeleton {
namespace {

struct D3 {
  double x = 0, y = 0, z = 0;
};

D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

D3 joint(const sim::BoneMatrix& m) { return {m[12], m[13], m[14]}; }

// Below this determinant the two segments count as parallel; below this squared length a segment is a point.
constexpr double PARALLEL = 1e-5;
constexpr double POINT = 1e-12;

// The squared distance between segments p1→q1 and p2→q2 (closest points, clamped to both segments).
double segment_distance_sq(D3 p1, D3 q1, D3 p2, D3 q2) {
  const D3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  double s = 0, t = 0;
  if (a <= POINT && e <= POINT) {
    s = t = 0;
  } else if (a <= POINT) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = dot(d1, r);
    if (e <= POINT) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = dot(d1, d2);
      const double denom = a * e - b * b;
      s = denom >= PARALLEL ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  const D3 between = (p1 + d1 * s) - (p2 + d2 * t);
  return dot(between, between);
}

}  // namespace

sim::BoneHit segment_hit(const sim::Skeleton& s, const sim::Mat3& orientation, sim::Vec3 position, sim::Vec3 start,
                         sim::Vec3 delta) {
  // The orientation's three axes, one after the other; local coordinates are dot products with them.
  const D3 axes[3] = {{orientation[0], orientation[1], orientation[2]},
                      {orientation[3], orientation[4], orientation[5]},
                      {orientation[6], orientation[7], orientation[8]}};
  const sim::Vec3 rel = start - position;
  const D3 from_world{rel.x, rel.y, rel.z}, along_world{delta.x, delta.y, delta.z};
  const D3 p{dot(from_world, axes[0]), dot(from_world, axes[1]), dot(from_world, axes[2])};
  const D3 d{dot(along_world, axes[0]), dot(along_world, axes[1]), dot(along_world, axes[2])};

  for (const sim::CollisionBone& cb : s.collision_bones) {
    if (cb.bone >= s.world.size()) continue;
    const auto& parent = s.file->bones[static_cast<size_t>(cb.bone)].parent;
    if (!parent || *parent >= s.world.size()) continue;
    const D3 b = joint(s.world[static_cast<size_t>(cb.bone)]);
    D3 a0 = joint(s.world[*parent]), b0 = b;
    if (cb.shift != 0) {
      const D3 along = (b - a0) * static_cast<double>(cb.shift);
      a0 = a0 + along;
      b0 = b0 + along;
    }
    if (!(static_cast<double>(cb.reach) > segment_distance_sq(p, p + d, a0, b0))) continue;
    const D3 world = axes[0] * b.x + axes[1] * b.y + axes[2] * b.z;
    const sim::BoneMatrix& m = s.world[static_cast<size_t>(cb.bone)];
    return sim::BoneHit{.hit = true,
                        .bone = cb.bone,
                        .material = cb.material,
                        .point = position + sim::Vec3{static_cast<float>(world.x), static_cast<float>(world.y),
                                                      static_cast<float>(world.z)},
                        .axis = {m[0], m[1], m[2]}};
  }
  return {};
}

}  // namespace skeleton

namespace sim {

std::string_view name(HitKind kind) {
  switch (kind) {
    case HitKind::Part: return "Part";
    case HitKind::Bone: return "Bone";
    case HitKind::None: return "None";
  }
  return "?";
}

}  // namespace sim
