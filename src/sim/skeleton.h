// A soldier's hit skeleton: the bones of the game's skeleton file with their local and composed transforms, and the
// collision bones that turn bones into capsules for hit tests. Part of the soldier block; the skeleton file is
// shared read-only between every soldier of a template.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formats/skeleton.h"

namespace sim {

// A 4 × 4 matrix with row vectors: rows 0 to 2 are the axes, row 3 the translation; element (r, c) at [r * 4 + c].
using BoneMatrix = std::array<float, 16>;

struct CollisionBone {
  uint64_t bone = 0;      // position of the bone in the skeleton file
  float reach = 0;        // the capsule's radius, metres: "setskeletoncollisionbone"'s second value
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

namespace skeleton {

// A skeleton in its rest pose: every bone's local transform from the file, composed down the parent links (a
// parent that is not an earlier bone is not followed), lie-point angles at -20 and 20.
sim::Skeleton create(std::shared_ptr<const anim::SkeletonFile> file, std::vector<sim::CollisionBone> bones,
                     float character_height);

}  // namespace skeleton
