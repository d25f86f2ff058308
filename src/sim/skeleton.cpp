// The rest pose of a hit skeleton. Composition runs in double precision and is stored as floats.
#include "sim/skeleton.h"

namespace skeleton {
namespace {

sim::BoneMatrix rest_matrix(const anim::Bone& bone) {
  const auto& r = bone.rest_rows;
  const auto& p = bone.rest_position;
  return sim::BoneMatrix{r[0].x, r[0].y, r[0].z, 0, r[1].x, r[1].y, r[1].z, 0,
                         r[2].x, r[2].y, r[2].z, 0, p.x,    p.y,    p.z,    1};
}

// a · b with row vectors: a bone's local transform followed by its parent's world transform.
sim::BoneMatrix multiply(const sim::BoneMatrix& a, const sim::BoneMatrix& b) {
  sim::BoneMatrix out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += static_cast<double>(a[r * 4 + k]) * static_cast<double>(b[k * 4 + c]);
      out[static_cast<size_t>(r * 4 + c)] = static_cast<float>(sum);
    }
  }
  return out;
}

}  // namespace

sim::Skeleton create(std::shared_ptr<const anim::SkeletonFile> file, std::vector<sim::CollisionBone> bones,
                     float character_height) {
  sim::Skeleton s;
  s.spine = file->bone_index("Bip01 Spine");
  for (size_t i = 0; i < file->bones.size(); ++i) {
    const anim::Bone& bone = file->bones[i];
    s.local.push_back(rest_matrix(bone));
    // A parent must come before its child; anything else (the file may say so) is treated as a root.
    if (bone.parent && *bone.parent < i) {
      s.world.push_back(multiply(s.local.back(), s.world[*bone.parent]));
    } else {
      s.world.push_back(s.local.back());
    }
  }
  s.collision_bones = std::move(bones);
  s.character_height = character_height;
  s.file = std::move(file);
  return s;
}

}  // namespace skeleton
