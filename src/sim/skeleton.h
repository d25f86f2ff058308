// A soldier's hit skeleton: the bones of the game's skeleton file with their local and composed transforms, and the
// collision bones that turn bones into capsules for hit tests. Part of the soldier block; the skeleton file is
// shared read-only between every soldier of a template.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/animation.h"
#include "formats/skeleton.h"
#include "sim/vectors.h"

namespace sim {

// A 4 × 4 matrix with row vectors: rows 0 to 2 are the axes, row 3 the translation; element (r, c) at [r * 4 + c].
using BoneMatrix = std::array<float, 16>;

struct CollisionBone {
  uint64_t bone = 0;      // position of the bone in the skeleton file
  float reach = 0;        // hit below this squared distance to the capsule's axis: the line's second value
  float shift = 0;        // moves the capsule along its bone by this many bone lengths
  uint32_t material = 0;  // reported with a hit on this bone (the line's hit class)
  friend bool operator==(const CollisionBone&, const CollisionBone&) = default;
};

struct PitchLimits {
  float min_deg = -20.0f;
  float max_deg = 20.0f;
};

struct Skeleton {
  std::shared_ptr<const anim::SkeletonFile> file;
  std::optional<uint64_t> spine;  // "Bip01 Spine"
  std::vector<BoneMatrix> local;  // per bone, relative to its parent; starts at the rest transform
  std::vector<BoneMatrix> world;  // per bone, composed in the skeleton's frame
  std::vector<CollisionBone> collision_bones;
  std::array<PitchLimits, 2> pitch_limits{};  // the second pair is the lie-point down and up angles
  float character_height = -0.9f;              // height of the skeleton's root in the soldier's frame
};

}  // namespace sim

namespace sim {

// A turn of one bone in the skeleton's frame, about the bone's joint.
struct BoneOverride {
  uint64_t bone = 0;
  std::array<float, 9> rows{};  // 3 x 3 rotation, row by row
};

// What the animation step hands in for aiming: angles in degrees, the lean as a factor (0 upright), and two flags
// of the lower-body state.
struct Aim {
  float drift_pitch_deg = 0;
  float drift_yaw_deg = 0;
  float look_pitch_deg = 0;
  float look_yaw_deg = 0;
  float lean = 0;
  bool no_aim = false;  // "c_asmlockfreelook"
  bool prone = false;   // "c_asmislying"
};

struct BoneHit {
  bool hit = false;
  uint64_t bone = 0;
  uint32_t material = 0;  // the capsule's
  Vec3 point{};          // world position of the hit bone's joint
  Vec3 axis{};           // row 0 of the bone's composed matrix, in the skeleton's frame
};

enum class HitKind : uint8_t { Part = 0, Bone = 1, None = 2 };

std::string_view name(HitKind kind);

// One hit of a segment test on an object: a part hit (point, surface normal, material) or a bone hit (bone, the
// joint, the bone's axis in the normal's place, the capsule's material).
struct HitRecord {
  HitKind kind = HitKind::None;
  uint64_t bone = 0;  // bone hits only
  Vec3 point{};
  Vec3 normal{};
  uint32_t material = 0;
  uint8_t bone_flag = 0;  // 1 in a bone hit
};

}  // namespace sim

namespace skeleton {

// A skeleton in its rest pose: every bone's local transform from the file, composed from the root frame with no
// overrides and no lean; lie-point angles at -20 and 20.
sim::Skeleton create(std::shared_ptr<const anim::SkeletonFile> file, std::vector<sim::CollisionBone> bones,
                     float character_height);

// Writes the local transforms of the bones the animation moves, at `phase` (lengths) blended by `weight` over
// what they hold now.
void pose(sim::Skeleton& s, const anim::Animation& animation, float phase, float weight, bool looping);

// The turns of the aim, for at most four bones, held in place: a soldier's pose is refreshed every few ticks.
struct AimOverrides {
  std::array<sim::BoneOverride, 4> items{};
  size_t count = 0;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const sim::BoneOverride& operator[](size_t i) const { return items[i]; }
  operator std::span<const sim::BoneOverride>() const { return {items.data(), count}; }
};

// The spine's and the upper body's turns for the aim; none when the skeleton has no spine bone.
AimOverrides aim_overrides(const sim::Skeleton& s, const sim::Aim& aim);

// Recomputes the composed transforms from the local ones, the root frame and the lean.
void compose(sim::Skeleton& s, std::span<const sim::BoneOverride> overrides, float lean);

// The first collision capsule in list order that the segment (start, start + delta) passes within reach of;
// orientation (three axes) and position are the soldier body's.
sim::BoneHit segment_hit(const sim::Skeleton& s, const sim::Mat3& orientation, sim::Vec3 position,
                         sim::Vec3 start, sim::Vec3 delta);

}  // namespace skeleton
