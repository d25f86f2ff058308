// Helpers the builder's stages share: conversions that never overflow, and the integer plane geometry of
// contours and polygons (x and z of points stored four ints apart, y between them).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "nav/build/navbuild.h"

namespace navbuild {

// The row of the neighbour of span i (in column x, z) in direction dir, which must be connected.
inline int neighbour_row(const CompactHeightfield& chf, int x, int z, int i, int dir) {
  return static_cast<int>(chf.cells[(x + dir_offset_x(dir)) + (z + dir_offset_y(dir)) * chf.width].first) +
         get_con(chf.spans[i], dir);
}

// The squared distance on the x-z plane from pt to the segment p-q (x at index 0, z at index 2).
inline float dist_pt_seg2d(const float* pt, const float* p, const float* q) {
  const float pqx = q[0] - p[0];
  const float pqz = q[2] - p[2];
  float dx = pt[0] - p[0];
  float dz = pt[2] - p[2];
  const float d = pqx * pqx + pqz * pqz;
  float t = pqx * dx + pqz * dz;
  if (d > 0) t /= d;
  if (t < 0) {
    t = 0;
  } else if (t > 1) {
    t = 1;
  }
  dx = p[0] + t * pqx - pt[0];
  dz = p[2] + t * pqz - pt[2];
  return dx * dx + dz * dz;
}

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

// Plane helpers of the detail mesh on float points (x at index 0, z at index 2).
inline float vdot2(const float* a, const float* b) { return a[0] * b[0] + a[2] * b[2]; }
inline float vdist_sq2(const float* p, const float* q) {
  const float dx = q[0] - p[0];
  const float dz = q[2] - p[2];
  return dx * dx + dz * dz;
}
inline float vdist2(const float* p, const float* q) { return std::sqrt(vdist_sq2(p, q)); }
inline float vcross2(const float* p1, const float* p2, const float* p3) {
  const float u1 = p2[0] - p1[0];
  const float v1 = p2[2] - p1[2];
  const float u2 = p3[0] - p1[0];
  const float v2 = p3[2] - p1[2];
  return u1 * v2 - v1 * u2;
}

// Fans the hull (indices into verts, three floats each) into triangles; nin is the count of the polygon's own
// corners, which come first in verts.
void triangulate_hull(const float* verts, int nhull, const int* hull, int nin, std::vector<int>& tris);
// The Delaunay triangulation of npts points inside the hull; edges is scratch.
void delaunay_hull(int npts, const float* pts, int nhull, const int* hull, std::vector<int>& tris,
                   std::vector<int>& edges);

}  // namespace navbuild
