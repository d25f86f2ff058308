// Three numbers (x, y, z; y up): positions, deltas and normals. The simulation's are 32-bit floats; the level's
// script values are 64-bit. Every operation rounds each step to the type in the order written, so results repeat
// bit for bit (the build forbids contraction into fused multiply-adds).
#pragma once

namespace base {

template <class T>
struct Vec3 {
  T x = 0;
  T y = 0;
  T z = 0;

  friend bool operator==(const Vec3&, const Vec3&) = default;
};

using Vec3f = Vec3<float>;
using Vec3d = Vec3<double>;

template <class T>
inline Vec3<T> operator+(Vec3<T> a, Vec3<T> b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <class T>
inline Vec3<T> operator-(Vec3<T> a, Vec3<T> b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <class T>
inline Vec3<T> operator*(Vec3<T> a, T s) {
  return {a.x * s, a.y * s, a.z * s};
}

// (a.x * b.x + a.y * b.y) + a.z * b.z.
template <class T>
inline T dot(Vec3<T> a, Vec3<T> b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <class T>
inline Vec3<T> cross(Vec3<T> a, Vec3<T> b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace base
