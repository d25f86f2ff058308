// Posing a skeleton from an animation: the frame pair and fraction of a phase, spherical interpolation of the
// bones' rotations along the shorter arc, and the blend over the pose the bones hold. Quaternions are worked in
// double precision and the local matrices stored as floats.
#include "sim/skeleton.h"

#include <cmath>

namespace skeleton {
namespace {

struct Quat {
  double x = 0, y = 0, z = 0, w = 1;
};

struct Pos {
  double x = 0, y = 0, z = 0;
};

double frac(double a) {
  const double f = a - std::trunc(a);
  return f < 0 ? f + 1 : f;
}

Quat slerp(const Quat& a, const Quat& b, double t) {
  double dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const double sign = dot < 0 ? -1.0 : 1.0;
  dot = std::fabs(dot);
  double wa = 1 - t, wb = t;
  if (1 - dot > 1e-6) {
    const double theta = std::acos(std::min(dot, 1.0));
    const double s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  wb *= sign;
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

Pos lerp(const Pos& a, const Pos& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The rotation of q as row-vector rows (each row the image of an axis), normalised through 2 / |q|^2.
sim::BoneMatrix matrix(const Quat& q, const Pos& p) {
  const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  const double s = n > 0 ? 2.0 / n : 0.0;
  const double xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
  const double xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
  const double wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
  auto f = [](double v) { return static_cast<float>(v); };
  return sim::BoneMatrix{f(1 - (yy + zz)), f(xy + wz),       f(xz - wy),       0,
                         f(xy - wz),       f(1 - (xx + zz)), f(yz + wx),       0,
                         f(xz + wy),       f(yz - wx),       f(1 - (xx + yy)), 0,
                         f(p.x),           f(p.y),           f(p.z),           1};
}

// The quaternion of a local matrix (the inverse of `matrix`), by the trace, else from the largest diagonal entry.
Quat quaternion(const sim::BoneMatrix& m) {
  // c(r, k): the column-vector matrix's entry, the transpose of the stored rows.
  auto c = [&](int r, int k) { return static_cast<double>(m[static_cast<size_t>(k * 4 + r)]); };
  const double trace = c(0, 0) + c(1, 1) + c(2, 2);
  Quat q;
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2;
    q = {(c(2, 1) - c(1, 2)) / s, (c(0, 2) - c(2, 0)) / s, (c(1, 0) - c(0, 1)) / s, 0.25 * s};
  } else if (c(0, 0) > c(1, 1) && c(0, 0) > c(2, 2)) {
    const double s = std::sqrt(1.0 + c(0, 0) - c(1, 1) - c(2, 2)) * 2;
    q = {0.25 * s, (c(0, 1) + c(1, 0)) / s, (c(0, 2) + c(2, 0)) / s, (c(2, 1) - c(1, 2)) / s};
  } else if (c(1, 1) > c(2, 2)) {
    const double s = std::sqrt(1.0 + c(1, 1) - c(0, 0) - c(2, 2)) * 2;
    q = {(c(0, 1) + c(1, 0)) / s, 0.25 * s, (c(1, 2) + c(2, 1)) / s, (c(0, 2) - c(2, 0)) / s};
  } else {
    const double s = std::sqrt(1.0 + c(2, 2) - c(0, 0) - c(1, 1)) * 2;
    q = {(c(0, 2) + c(2, 0)) / s, (c(1, 2) + c(2, 1)) / s, 0.25 * s, (c(1, 0) - c(0, 1)) / s};
  }
  return q;
}

Quat rotation_at(const anim::Animation& a, uint64_t channel, uint32_t frame) {
  return {a.channel_value(channel, frame, 0), a.channel_value(channel, frame, 1), a.channel_value(channel, frame, 2),
          a.channel_value(channel, frame, 3)};
}

Pos position_at(const anim::Animation& a, uint64_t channel, uint32_t frame) {
  return {a.channel_value(channel, frame, 4), a.channel_value(channel, frame, 5), a.channel_value(channel, frame, 6)};
}

}  // namespace

void pose(sim::Skeleton& s, const anim::Animation& animation, float phase, float weight, bool looping) {
  const uint64_t frames = animation.frame_count;
  if (frames == 0) return;
  const double a = phase;
  uint64_t f0 = 0, f1 = 0;
  double t = 0;
  auto pair_of = [&](double u) {
    const double whole = std::trunc(u);
    const double wrapped = std::fmod(whole, static_cast<double>(frames));
    f0 = static_cast<uint64_t>(wrapped < 0 ? wrapped + static_cast<double>(frames) : wrapped);
    f1 = (f0 + 1) % frames;
    t = u - whole;
  };
  if (looping) {
    pair_of(static_cast<double>(frames) * frac(a));
  } else if (a > 1) {
    f0 = frames == 1 ? 0 : frames - 2;
    f1 = frames == 1 ? 0 : frames - 1;
    t = 1;
  } else if (a < 0) {
    f0 = 0;
    f1 = frames == 1 ? 0 : 1;
    t = 0;
  } else {
    pair_of(static_cast<double>(frames - 1) * frac(a));
  }

  for (uint64_t ch = 0; ch < animation.bones.size(); ++ch) {
    auto bone = s.file->bone_index(animation.bone_names[static_cast<size_t>(ch)]);
    if (!bone || *bone >= s.local.size()) continue;
    const auto frame0 = static_cast<uint32_t>(f0), frame1 = static_cast<uint32_t>(f1);
    Quat q = slerp(rotation_at(animation, ch, frame0), rotation_at(animation, ch, frame1), t);
    Pos p = lerp(position_at(animation, ch, frame0), position_at(animation, ch, frame1), t);
    sim::BoneMatrix& local = s.local[static_cast<size_t>(*bone)];
    if (weight < 1) {
      const double w = weight;
      q = slerp(quaternion(local), q, w);
      p = lerp(Pos{local[12], local[13], local[14]}, p, w);
    }
    local = matrix(q, p);
  }
}

}  // namespace skeleton
