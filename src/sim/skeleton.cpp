// The hit skeleton: its rest pose, the composition from the root frame with the aim's turns and the lean, and the
// spine's aim turns. Composition runs in double precision and is stored as floats; bone matrices are 4 x 4 with
// row vectors, the translation in row 3.
#include "sim/skeleton.h"

#include <algorithm>
#include <cmath>

namespace skeleton {
namespace {

constexpr double DEG = 0.017453292519943295;

// The file keeps a bone's rest rotation row by row for column vectors; as a row-vector matrix its rows are those
// rows' columns.
sim::BoneMatrix rest_matrix(const anim::Bone& bone) {
  const auto& r = bone.rest_rows;
  const auto& p = bone.rest_position;
  return sim::BoneMatrix{r[0].x, r[1].x, r[2].x, 0, r[0].y, r[1].y, r[2].y, 0,
                         r[0].z, r[1].z, r[2].z, 0, p.x,    p.y,    p.z,    1};
}

// a · b with row vectors: `a` applied first.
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

sim::BoneMatrix from_rows(const std::array<float, 9>& rows) {
  return sim::BoneMatrix{rows[0], rows[1], rows[2], 0, rows[3], rows[4], rows[5], 0,
                         rows[6], rows[7], rows[8], 0, 0,       0,       0,       1};
}

// Rotation rows of Rx(θ) and Ry(θ), θ in degrees.
std::array<float, 9> rx(double deg) {
  const double c = std::cos(deg * DEG), s = std::sin(deg * DEG);
  return {1, 0, 0, 0, static_cast<float>(c), static_cast<float>(s), 0, static_cast<float>(-s), static_cast<float>(c)};
}
std::array<float, 9> ry(double deg) {
  const double c = std::cos(deg * DEG), s = std::sin(deg * DEG);
  return {static_cast<float>(c), 0, static_cast<float>(-s), 0, 1, 0, static_cast<float>(s), 0, static_cast<float>(c)};
}

std::array<float, 9> times(const std::array<float, 9>& a, const std::array<float, 9>& b) {
  std::array<float, 9> out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += static_cast<double>(a[r * 3 + k]) * static_cast<double>(b[k * 3 + c]);
      out[static_cast<size_t>(r * 3 + c)] = static_cast<float>(sum);
    }
  }
  return out;
}

// The skeleton file is z-up: the root turns it by -90 degrees about x and sets it at the character height.
sim::BoneMatrix root_matrix(float character_height, float lean) {
  sim::BoneMatrix root{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, character_height, 0, 1};
  if (lean == 0) return root;
  const double a = static_cast<double>(lean) * 90.0 * DEG;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  return multiply(root, sim::BoneMatrix{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

}  // namespace

sim::Skeleton create(std::shared_ptr<const anim::SkeletonFile> file, std::vector<sim::CollisionBone> bones,
                     float character_height) {
  sim::Skeleton s;
  s.spine = file->bone_index("Bip01 Spine");
  for (const anim::Bone& bone : file->bones) s.local.push_back(rest_matrix(bone));
  s.world = s.local;
  s.collision_bones = std::move(bones);
  s.character_height = character_height;
  s.file = std::move(file);
  compose(s, {}, 0);
  return s;
}

AimOverrides aim_overrides(const sim::Skeleton& s, const sim::Aim& aim) {
  if (!s.spine) return {};
  const double p = aim.no_aim ? 0.0 : -static_cast<double>(aim.look_pitch_deg);
  const double y = aim.no_aim ? 0.0 : -static_cast<double>(aim.look_yaw_deg);
  const sim::PitchLimits& limits = s.pitch_limits[aim.prone ? 1 : 0];
  double d = p;
  if (d > limits.max_deg) d = limits.max_deg;
  if (d < limits.min_deg) d = limits.min_deg;
  const double side = aim.lean != 0 ? -30.0 * static_cast<double>(aim.lean) : y;

  const uint64_t spine = *s.spine;
  const std::array<float, 9> upper = times(rx(d), ry(side));
  const sim::BoneOverride all[4] = {
      {.bone = spine,
       .rows = times(rx(-static_cast<double>(aim.drift_pitch_deg)), ry(-2.0 * static_cast<double>(aim.drift_yaw_deg)))},
      {.bone = spine + 1, .rows = upper},
      {.bone = spine + 2, .rows = upper},
      {.bone = spine + 5, .rows = times(rx(d / 2), ry(side))},
  };
  AimOverrides out;
  for (const sim::BoneOverride& o : all) {
    if (o.bone < s.local.size()) out.items[out.count++] = o;
  }
  return out;
}

void compose(sim::Skeleton& s, std::span<const sim::BoneOverride> overrides, float lean) {
  const sim::BoneMatrix root = root_matrix(s.character_height, lean);
  s.world.resize(s.local.size());
  for (size_t i = 0; i < s.local.size(); ++i) {
    const auto& parent = s.file->bones[i].parent;
    // A parent the file names beyond its bones is read as no parent; a parent listed after its child gives the
    // matrix it holds from before.
    const bool has_parent = parent && *parent < s.world.size();
    sim::BoneMatrix w = multiply(s.local[i], has_parent ? s.world[*parent] : root);
    for (const sim::BoneOverride& o : overrides) {
      if (o.bone != i) continue;
      const sim::BoneMatrix turned = multiply(w, from_rows(o.rows));
      std::copy(turned.begin(), turned.begin() + 12, w.begin());  // the translation row stays
    }
    s.world[i] = w;
  }
}

}  // namespace skeleton
