// Helpers the builder's stages share: conversions that never overflow, and the integer plane geometry of
// contours and polygons (x and z of points stored four ints apart, y between them).
#pragma once

#include <cstdint>

namespace navbuild {

// (int)v clamped to lo .. hi, for any float including huge and not-a-number ones (which give lo).
inline int clamp_to_int(float v, int lo, int hi) {
  if (!(v >= static_cast<float>(lo))) return lo;
  if (v >= static_cast<float>(hi)) return hi;
  return static_cast<int>(v);
}

inline int prev_index(int i, int n) { return i - 1 >= 0 ? i - 1 : n - 1; }
inline int next_index(int i, int n) { return i + 1 < n ? i + 1 : 0; }

// Twice the signed area of the triangle a, b, c on the x-z plane.
inline int64_t area2(const int32_t* a, const int32_t* b, const int32_t* c) {
  return static_cast<int64_t>(b[0] - a[0]) * (c[2] - a[2]) - static_cast<int64_t>(c[0] - a[0]) * (b[2] - a[2]);
}
inline bool left(const int32_t* a, const int32_t* b, const int32_t* c) { return area2(a, b, c) < 0; }
inline bool left_on(const int32_t* a, const int32_t* b, const int32_t* c) { return area2(a, b, c) <= 0; }
inline bool collinear(const int32_t* a, const int32_t* b, const int32_t* c) { return area2(a, b, c) == 0; }
inline bool vequal(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[2] == b[2]; }

// The segments a-b and c-d cross at a point inside both.
inline bool intersect_prop(const int32_t* a, const int32_t* b, const int32_t* c, const int32_t* d) {
  if (collinear(a, b, c) || collinear(a, b, d) || collinear(c, d, a) || collinear(c, d, b)) return false;
  return (left(a, b, c) != left(a, b, d)) && (left(c, d, a) != left(c, d, b));
}

// c lies on the closed segment a-b.
inline bool between(const int32_t* a, const int32_t* b, const int32_t* c) {
  if (!collinear(a, b, c)) return false;
  if (a[0] != b[0]) return (a[0] <= c[0] && c[0] <= b[0]) || (a[0] >= c[0] && c[0] >= b[0]);
  return (a[2] <= c[2] && c[2] <= b[2]) || (a[2] >= c[2] && c[2] >= b[2]);
}

inline bool intersect(const int32_t* a, const int32_t* b, const int32_t* c, const int32_t* d) {
  if (intersect_prop(a, b, c, d)) return true;
  return between(a, b, c) || between(a, b, d) || between(c, d, a) || between(c, d, b);
}

}  // namespace navbuild
