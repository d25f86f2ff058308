// Three 32-bit floats (x, y, z; y up): positions, deltas and normals of the simulation.
// Every operation rounds each step to 32 bits in the order written, so results repeat bit for bit
// (the build forbids contraction into fused multiply-adds).
#pragma once

namespace base {

struct Vec3f {
  float x = 0;
  float y = 0;
  float z = 0;

  friend bool operator==(const Vec3f&, const Vec3f&) = default;
};

inline Vec3f operator+(Vec3f a, Vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3f operator-(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3f operator*(Vec3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// (a.x * b.x + a.y * b.y) + a.z * b.z.
inline float dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3f cross(Vec3f a, Vec3f b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace base
