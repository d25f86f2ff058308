// The triangulations of a detail submesh: a fan of the outline's hull, and the Delaunay triangulation of the
// hull with its inner sample points. Triangles are four ints: three vertex indices and a spare.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "nav/build/navbuild_internal.h"

namespace navbuild {

namespace {

// Both marks are negative, so a test for `>= 0` picks out real face numbers. EV_UNDEF means a side
// still to be completed and doubles as `find_edge`'s "not found"; EV_HULL means a side that needs
// no triangle.
constexpr int EV_UNDEF = -1;
constexpr int EV_HULL = -2;

bool circum_circle(const float* p1, const float* p2, const float* p3, float* c, float& r) {
  constexpr float EPS = 1e-6f;
  // Relative to p1, for precision.
  const float v1[3] = {0, 0, 0};
  const float v2[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const float v3[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  const float cp = vcross2(v1, v2, v3);
  // The formula divides by twice this cross product, so nearly collinear points must not reach it.
  // With p1 (0, 0), p2 (2, 0) and p3 (0, 2) in x and z, cp is 4, the centre is (1, 1) and r is √2.
  if (std::fabs(cp) > EPS) {
    const float v1sq = vdot2(v1, v1);
    const float v2sq = vdot2(v2, v2);
    const float v3sq = vdot2(v3, v3);
    c[0] = (v1sq * (v2[2] - v3[2]) + v2sq * (v3[2] - v1[2]) + v3sq * (v1[2] - v2[2])) / (2 * cp);
    c[1] = 0;
    c[2] = (v1sq * (v3[0] - v2[0]) + v2sq * (v1[0] - v3[0]) + v3sq * (v2[0] - v1[0])) / (2 * cp);
    r = vdist2(c, v1);
    c[0] += p1[0];
    c[1] += p1[1];
    c[2] += p1[2];
    return true;
  }
  c[0] = p1[0];
  c[1] = p1[1];
  c[2] = p1[2];
  r = 0;
  return false;
}

}  // namespace

// Fans the hull into triangles, starting from the ear of shortest perimeter and then stepping along whichever
// side gives the shorter next triangle.
void triangulate_hull(const float* verts, int nhull, const int* hull, int nin, std::vector<int>& tris) {
  // These defaults are the ear at hull position 0, used as they stand when no corner passes the
  // test below.
  int start = 0;
  int left = 1;
  int right = nhull - 1;
  float dmin = FLT_MAX;
  for (int i = 0; i < nhull; ++i) {
    if (hull[i] >= nin) continue;  // an ear's middle is always a corner of the polygon
    const int pi = prev_index(i, nhull);
    const int ni = next_index(i, nhull);
    const float* pv = &verts[hull[pi] * 3];
    const float* cv = &verts[hull[i] * 3];
    const float* nv = &verts[hull[ni] * 3];
    const float d = vdist2(pv, cv) + vdist2(cv, nv) + vdist2(nv, pv);
    if (d < dmin) {
      start = i;
      left = ni;
      right = pi;
      dmin = d;
    }
  }
  // Triangles are appended and `tris` is not cleared. The hull needs at least three points; one of
  // five gives this ear and two more triangles.
  tris.insert(tris.end(), {hull[start], hull[left], hull[right], 0});
  while (next_index(left, nhull) != right) {
    const int nleft = next_index(left, nhull);
    const int nright = prev_index(right, nhull);
    const float* cvleft = &verts[hull[left] * 3];
    const float* nvleft = &verts[hull[nleft] * 3];
    const float* cvright = &verts[hull[right] * 3];
    const float* nvright = &verts[hull[nright] * 3];
    // The edge from left to right belongs to both candidates, so it is left out of both sums.
    const float dleft = vdist2(cvleft, nvleft) + vdist2(nvleft, cvright);
    const float dright = vdist2(cvright, nvright) + vdist2(cvleft, nvright);
    if (dleft < dright) {
      tris.insert(tris.end(), {hull[left], hull[nleft], hull[right], 0});
      left = nleft;
    } else {
      tris.insert(tris.end(), {hull[left], hull[nright], hull[right], 0});
      right = nright;
    }
  }
}

namespace {

// Delaunay triangulation inside the hull, edge by edge: every edge is completed on its open side by the point
// whose circle holds no other.
struct Delaunay {
  const float* pts;
  int npts;
  // Sized once by `delaunay_hull` and not resized while edges are added, so pointers into it stay
  // valid.
  std::vector<int>& edges;  // four per edge: s, t, left face, right face
  int nedges = 0;
  int max_edges;
  int nfaces = 0;

  int find_edge(int s, int t) const {
    for (int i = 0; i < nedges; ++i) {
      const int* e = &edges[i * 4];
      if ((e[0] == s && e[1] == t) || (e[0] == t && e[1] == s)) return i;
    }
    return EV_UNDEF;
  }
  void add_edge(int s, int t, int l, int r) {
    // A full table or an edge already present in either direction leaves everything unchanged,
    // without telling the caller.
    if (nedges >= max_edges) return;
    if (find_edge(s, t) != EV_UNDEF) return;
    int* e = &edges[nedges * 4];
    e[0] = s;
    e[1] = t;
    e[2] = l;
    e[3] = r;
    ++nedges;
  }
  // Fills the side that lies left when walking from s to t, and only if it is still open. For a
  // stored edge (4, 7), asking with s = 7 and t = 4 fills the right face.
  void update_left_face(int ei, int s, int t, int f) {
    int* e = &edges[ei * 4];
    if (e[0] == s && e[1] == t && e[2] == EV_UNDEF) {
      e[2] = f;
    } else if (e[1] == s && e[0] == t && e[3] == EV_UNDEF) {
      e[3] = f;
    }
  }
  bool overlap_seg_seg(const float* a, const float* b, const float* c, const float* d) const {
    const float a1 = vcross2(a, b, d);
    const float a2 = vcross2(a, b, c);
    if (a1 * a2 < 0.0f) {
      const float a3 = vcross2(c, d, a);
      // The cross product of c, d and b, derived from the other three to save computing it. A
      // product of zero, as when an end lies on the other line, does not count as crossing.
      const float a4 = a3 + a2 - a1;
      if (a3 * a4 < 0.0f) return true;
    }
    return false;
  }
  bool overlap_edges(int s1, int t1) const {
    for (int i = 0; i < nedges; ++i) {
      const int s0 = edges[i * 4];
      const int t0 = edges[i * 4 + 1];
      // Edges that share an end point meet there by design and are not counted as crossing.
      if (s0 == s1 || s0 == t1 || t0 == s1 || t0 == t1) continue;
      if (overlap_seg_seg(&pts[s0 * 3], &pts[t0 * 3], &pts[s1 * 3], &pts[t1 * 3])) return true;
    }
    return false;
  }
  void complete_facet(int ei) {
    constexpr float EPS = 1e-5f;
    const int* edge = &edges[ei * 4];
    int s;
    int t;
    // s and t are ordered so that the open side is on the left, the side where candidate points
    // give a positive cross product.
    if (edge[2] == EV_UNDEF) {
      s = edge[0];
      t = edge[1];
    } else if (edge[3] == EV_UNDEF) {
      s = edge[1];
      t = edge[0];
    } else {
      return;
    }
    int pt = npts;
    float c[3] = {0, 0, 0};
    // A negative radius means no candidate yet, just as `pt == npts` means none was found.
    float r = -1;
    for (int u = 0; u < npts; ++u) {
      if (u == s || u == t) continue;
      if (vcross2(&pts[s * 3], &pts[t * 3], &pts[u * 3]) <= EPS) continue;
      if (r < 0) {
        pt = u;
        circum_circle(&pts[s * 3], &pts[t * 3], &pts[u * 3], c, r);
        continue;
      }
      const float d = vdist2(c, &pts[u * 3]);
      constexpr float TOL = 0.001f;
      // With r = 2, a point farther than 2.002 is rejected, one nearer than 1.998 replaces the
      // candidate and shrinks the search to its own circle, and those between go to the crossing
      // test.
      if (d > r * (1 + TOL)) continue;
      if (d >= r * (1 - TOL)) {
        // On the circle within tolerance: take it only when its edges cross none already made.
        if (overlap_edges(s, u) || overlap_edges(t, u)) continue;
      }
      pt = u;
      circum_circle(&pts[s * 3], &pts[t * 3], &pts[u * 3], c, r);
    }
    if (pt < npts) {
      update_left_face(ei, s, t, nfaces);
      int e = find_edge(pt, s);
      if (e == EV_UNDEF) {
        // The new edge has the new face on its left and its other side open. Being appended to the
        // table, it is reached later by the loop in `delaunay_hull`.
        add_edge(pt, s, nfaces, EV_UNDEF);
      } else {
        update_left_face(e, pt, s, nfaces);
      }
      e = find_edge(t, pt);
      if (e == EV_UNDEF) {
        add_edge(t, pt, nfaces, EV_UNDEF);
      } else {
        update_left_face(e, t, pt, nfaces);
      }
      ++nfaces;
    } else {
      // Closing the side even without a triangle keeps it from being taken as open again.
      update_left_face(ei, s, t, EV_HULL);
    }
  }
};

}  // namespace

// Overwrites both `tris` and `edges`; the latter is the working table and holds the edges found on
// return.
void delaunay_hull(int npts, const float* pts, int nhull, const int* hull, std::vector<int>& tris,
                   std::vector<int>& edges) {
  // A planar triangulation of n points has at most 3n − 6 edges, so 10 points need 24 of the 100
  // places.
  const int max_edges = npts * 10;
  edges.assign(static_cast<size_t>(max_edges) * 4, 0);
  Delaunay dl{.pts = pts, .npts = npts, .edges = edges, .max_edges = max_edges};
  // Hull edges have their left side closed, so triangles grow only from the right, which must be
  // the inside of the hull.
  for (int i = 0, j = nhull - 1; i < nhull; j = i++) dl.add_edge(hull[j], hull[i], EV_HULL, EV_UNDEF);
  // `nedges` grows while this runs, so the loop ends only when no edge has an open side.
  for (int current = 0; current < dl.nedges; ++current) {
    if (edges[current * 4 + 2] == EV_UNDEF) dl.complete_facet(current);
    if (edges[current * 4 + 3] == EV_UNDEF) dl.complete_facet(current);
  }
  // −1 marks corners not yet filled in; the fourth value keeps it.
  tris.assign(static_cast<size_t>(dl.nfaces) * 4, -1);
  for (int i = 0; i < dl.nedges; ++i) {
    const int* e = &edges[i * 4];
    // The first edge met gives a face two corners, and a later one that shares a corner gives the
    // third. A face on the left is stored reversed: edges (0, 1) and (2, 0) give 1, 0, 2.
    if (e[3] >= 0) {
      int* t = &tris[e[3] * 4];
      if (t[0] == -1) {
        t[0] = e[0];
        t[1] = e[1];
      } else if (t[0] == e[1]) {
        t[2] = e[0];
      } else if (t[1] == e[0]) {
        t[2] = e[1];
      }
    }
    if (e[2] >= 0) {
      int* t = &tris[e[2] * 4];
      if (t[0] == -1) {
        t[0] = e[1];
        t[1] = e[0];
      } else if (t[0] == e[0]) {
        t[2] = e[1];
      } else if (t[1] == e[1]) {
        t[2] = e[0];
      }
    }
  }
  // A face left open is dropped; the last face takes its place.
  for (size_t i = 0; i < tris.size() / 4; ++i) {
    int* t = &tris[i * 4];
    if (t[0] == -1 || t[1] == -1 || t[2] == -1) {
      const size_t last = tris.size() - 4;
      t[0] = tris[last];
      t[1] = tris[last + 1];
      t[2] = tris[last + 2];
      t[3] = tris[last + 3];
      tris.resize(last);
      // The face moved here has not been checked yet, so this place is visited again. At i = 0 the
      // unsigned index wraps and the loop's increment brings it back to 0.
      --i;
    }
  }
}

}  // namespace navbuild
