// Stage 12: detail triangles for every polygon. The polygon's edges are sampled against the heightfield and
// simplified to within the sample error (the same way from both sides, so neighbouring polygons meet without
// seams), then inner sample points are added one by one where the surface strays farthest from the current
// Delaunay triangulation. Each submesh keeps at most MAX_DETAIL_VERTS vertices and MAX_DETAIL_TRIS triangles.
#include "nav/build/navbuild.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>

#include "nav/build/navbuild_internal.h"

namespace navbuild {

namespace {

// Marks a patch cell whose floor is not known. seed_with_poly_center also starts its search from
// this value, so a span must be nearer than 65535 cell heights to be chosen.
constexpr uint16_t UNSET_HEIGHT = 0xFFFF;
// Bounds one edge's samples: at most 31 segments, hence 32 points, which fit the 33 slots of the
// edge buffer and the 32 of the index list.
constexpr int MAX_VERTS_PER_EDGE = 32;

// Floors of the compact heightfield under one polygon's box, in cells of the tile without its border.
struct HeightPatch {
  // Row by row, indexed hx + hz * width. Each entry is a span's y in cell heights or UNSET_HEIGHT,
  // except while seed_with_poly_center borrows the array for its visited marks.
  std::vector<uint16_t> data;
  // Patch coordinates leave the border out, so border_size must be added before indexing the
  // compact heightfield's cells.
  int xmin = 0;
  int zmin = 0;
  int width = 0;
  int height = 0;
};


// Vertical distance from p to the triangle's plane at p's own x and z, or FLT_MAX when p is not
// over the triangle. With a = (0,0,0), b = (4,4,0), c = (0,0,4) and p = (1,3,1), u and v are both
// 0.25, the surface height there is 1, and the result is 2.
float dist_pt_tri(const float* p, const float* a, const float* b, const float* c) {
  const float v0[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float v1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float v2[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  const float dot00 = vdot2(v0, v0);
  const float dot01 = vdot2(v0, v1);
  const float dot02 = vdot2(v0, v2);
  const float dot11 = vdot2(v1, v1);
  const float dot12 = vdot2(v1, v2);
  const float inv_denom = 1.0f / (dot00 * dot11 - dot01 * dot01);
  const float u = (dot11 * dot02 - dot01 * dot12) * inv_denom;
  const float v = (dot00 * dot12 - dot01 * dot02) * inv_denom;
  constexpr float EPS = 1e-4f;
  if (u >= -EPS && v >= -EPS && (u + v) <= 1 + EPS) {
    const float y = a[1] + v0[1] * u + v1[1] * v;
    return std::fabs(y - p[1]);
  }
  return FLT_MAX;
}

// Squared distance in all three axes, so callers must compare it with a squared error. When p and
// q coincide, t stays 0 and the result is the distance to p.
float dist_pt_seg(const float* pt, const float* p, const float* q) {
  const float pqx = q[0] - p[0];
  const float pqy = q[1] - p[1];
  const float pqz = q[2] - p[2];
  float dx = pt[0] - p[0];
  float dy = pt[1] - p[1];
  float dz = pt[2] - p[2];
  const float d = pqx * pqx + pqy * pqy + pqz * pqz;
  float t = pqx * dx + pqy * dy + pqz * dz;
  if (d > 0) t /= d;
  if (t < 0) {
    t = 0;
  } else if (t > 1) {
    t = 1;
  }
  dx = p[0] + t * pqx - pt[0];
  dy = p[1] + t * pqy - pt[1];
  dz = p[2] + t * pqz - pt[2];
  return dx * dx + dy * dy + dz * dz;
}

// The x-z box of every triangle, widened so that a point the triangle test would still accept (its barycentric
// tolerance reaches a ten-thousandth of the triangle's size outside it) always lies inside. Testing the box first
// skips most triangles without changing which ones count.
void triangle_boxes(const float* verts, const std::vector<int>& tris, std::vector<float>& boxes) {
  // Each triangle gets four floats, minx, maxx, minz, maxz. Triangles also take four ints, so the
  // same offset addresses both lists.
  boxes.clear();
  for (size_t i = 0; i + 4 <= tris.size(); i += 4) {
    const float* a = &verts[tris[i] * 3];
    const float* b = &verts[tris[i + 1] * 3];
    const float* c = &verts[tris[i + 2] * 3];
    const float minx = std::min(a[0], std::min(b[0], c[0]));
    const float maxx = std::max(a[0], std::max(b[0], c[0]));
    const float minz = std::min(a[2], std::min(b[2], c[2]));
    const float maxz = std::max(a[2], std::max(b[2], c[2]));
    const float size = maxx - minx + maxz - minz;
    // A nearly flat triangle's test is all rounding: it keeps an unbounded box and is always tested.
    if (std::fabs(vcross2(a, b, c)) < size * size * 1e-3f) {
      boxes.insert(boxes.end(), {-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX});
      continue;
    }
    // Ten times the barycentric tolerance, plus a constant that still covers rounding on tiny
    // triangles. A triangle spanning 2 by 3 has size 5 and gets a margin of 0.006.
    const float margin = size * 1e-3f + 1e-3f;
    boxes.insert(boxes.end(), {minx - margin, maxx + margin, minz - margin, maxz + margin});
  }
}

// Smallest vertical distance to the triangles over or under p, or -1 when p misses them all. The
// boxes must have been built from these same triangles, because entries are paired by offset.
float dist_to_tri_mesh(const float* p, const float* verts, const std::vector<int>& tris,
                       const std::vector<float>& boxes) {
  float dmin = FLT_MAX;
  for (size_t i = 0, t = 0; i + 4 <= tris.size(); i += 4, t += 4) {
    if (p[0] < boxes[t] || p[0] > boxes[t + 1] || p[2] < boxes[t + 2] || p[2] > boxes[t + 3]) continue;
    const float d = dist_pt_tri(p, &verts[tris[i] * 3], &verts[tris[i + 1] * 3], &verts[tris[i + 2] * 3]);
    if (d < dmin) dmin = d;
  }
  if (dmin == FLT_MAX) return -1;
  return dmin;
}

// Signed distance on the x-z plane to the polygon's outline: negative inside.
float dist_to_poly(int nvert, const float* verts, const float* p) {
  float dmin = FLT_MAX;
  bool c = false;
  for (int i = 0, j = nvert - 1; i < nvert; j = i++) {
    const float* vi = &verts[i * 3];
    const float* vj = &verts[j * 3];
    // Even-odd test: each outline edge crossed on one side of p flips the state. Comparing both
    // ends with the same strict test counts a shared corner once, and it skips edges of constant
    // z, so the division never has a zero divisor.
    if (((vi[2] > p[2]) != (vj[2] > p[2])) &&
        (p[0] < (vj[0] - vi[0]) * (p[2] - vi[2]) / (vj[2] - vi[2]) + vi[0])) {
      c = !c;
    }
    dmin = std::min(dmin, dist_pt_seg2d(p, vj, vi));
  }
  return c ? -dmin : dmin;
}

// The floor under (fx, fz) in cells of cell height, searching outwards in a spiral up to `radius` cells for the
// nearest known floor when the cell itself has none.
uint16_t get_height(float fx, float fy, float fz, float ics, float ch, int radius, const HeightPatch& hp) {
  if (hp.width <= 0 || hp.height <= 0) return UNSET_HEIGHT;
  // The 0.01 nudge puts a position that rounding left just below a cell boundary into the upper
  // cell. The clamp keeps the subtraction of the patch origin within int.
  int ix = clamp_to_int(std::floor(fx * ics + 0.01f), -(1 << 28), 1 << 28);
  int iz = clamp_to_int(std::floor(fz * ics + 0.01f), -(1 << 28), 1 << 28);
  // Points on or just beyond the patch's rim read the nearest cell inside it.
  ix = std::clamp(ix - hp.xmin, 0, hp.width - 1);
  iz = std::clamp(iz - hp.zmin, 0, hp.height - 1);
  uint16_t h = hp.data[ix + iz * hp.width];
  if (h != UNSET_HEIGHT) return h;
  // The spiral's offset starts at (1,0) and goes on to (1,1), (0,1), (-1,1), (-1,0), (-1,-1),
  // (0,-1) and (1,-1), then steps out to (2,-1) for the next ring.
  int x = 1;
  int z = 0;
  int dx = 1;
  int dz = 0;
  // Beyond the patch's larger side the spiral only meets cells outside it.
  radius = std::min(radius, std::max(hp.width, hp.height));
  // The full square less its centre, which was already read: radius 1 gives 3 * 3 - 1 = 8 steps.
  const int max_size = radius * 2 + 1;
  const int max_iter = max_size * max_size - 1;
  int next_ring_start = 8;
  int next_ring_iters = 16;
  float dmin = FLT_MAX;
  for (int i = 0; i < max_iter; ++i) {
    const int nx = ix + x;
    const int nz = iz + z;
    if (nx >= 0 && nz >= 0 && nx < hp.width && nz < hp.height) {
      const uint16_t nh = hp.data[nx + nz * hp.width];
      if (nh != UNSET_HEIGHT) {
        // Among the cells visited, the floor closest to fy wins, not the closest cell. This keeps
        // a sample on its own level where the ring also holds a higher or lower floor.
        const float d = std::fabs(static_cast<float>(nh) * ch - fy);
        if (d < dmin) {
          h = nh;
          dmin = d;
        }
      }
    }
    // A ring finished with a height found ends the search.
    if (i + 1 == next_ring_start) {
      if (h != UNSET_HEIGHT) break;
      // Rings hold 8, 16, 24 and so on cells, so they end after 8, 24 and 48 steps. Checking only
      // at those points lets every cell of a ring compete before the search stops.
      next_ring_start += next_ring_iters;
      next_ring_iters += 8;
    }
    // These are the corners of the spiral, where the step direction turns a quarter. The 1 - z
    // case makes the last side one cell longer, which moves the walk out to the next ring.
    if ((x == z) || ((x < 0) && (x == -z)) || ((x > 0) && (x == 1 - z))) {
      const int tmp = dx;
      dx = -dz;
      dz = tmp;
    }
    x += dx;
    z += dz;
  }
  return h;
}

// Approximate width of the polygon: for each edge the distance to the farthest other corner, and
// of those the smallest. A 10 by 2 rectangle gives 2 from its long edges and 10 from its short
// ones, so the result is 2. The comparisons use squared distances, hence the single root at the
// end.
float poly_min_extent(const float* verts, int nverts) {
  float min_dist = FLT_MAX;
  for (int i = 0; i < nverts; ++i) {
    const int ni = (i + 1) % nverts;
    float max_edge_dist = 0;
    for (int j = 0; j < nverts; ++j) {
      if (j == i || j == ni) continue;
      max_edge_dist = std::max(max_edge_dist, dist_pt_seg2d(&verts[j * 3], &verts[i * 3], &verts[ni * 3]));
    }
    min_dist = std::min(min_dist, max_edge_dist);
  }
  return std::sqrt(min_dist);
}

// Maps the low 16 bits of a multiplicative hash to -1..1. It depends on the sample's index alone,
// so repeated builds give the same points, and the unsigned product wraps without undefined
// behaviour.
float jitter_x(int i) {
  return (static_cast<float>((static_cast<uint32_t>(i) * 0x8da6b343u) & 0xffff) / 65535.0f * 2.0f) - 1.0f;
}
// A different multiplier from jitter_x, so that a sample's two offsets do not move together.
float jitter_z(int i) {
  return (static_cast<float>((static_cast<uint32_t>(i) * 0xd8163841u) & 0xffff) / 65535.0f * 2.0f) - 1.0f;
}

// Work buffers that build_detail_mesh passes to every polygon, so their memory is reused. The
// triangles are also the result that it reads back after each call.
struct PolyDetailScratch {
  std::vector<int> edges;
  // Four ints per triangle, the first three being indices into the polygon's own vertices.
  std::vector<int> tris;
  // Four ints per sample: grid x, floor in cell heights, grid z, and a flag set once the sample
  // has become a vertex.
  std::vector<int> samples;
  std::vector<float> boxes;  // triangle_boxes of `tris`
};

// Vertices are laid out in order: the nin corners, then the points kept on edges, then inner
// points. The hull relies on corner j having index j. Positions are relative to the mesh's minimum
// corner, and verts needs room for MAX_DETAIL_VERTS points.
void build_poly_detail(const float* in, int nin, float sample_dist, float sample_max_error, int search_radius,
                       const CompactHeightfield& chf, const HeightPatch& hp, float* verts, int& nverts,
                       PolyDetailScratch& sc) {
  float edge[(MAX_VERTS_PER_EDGE + 1) * 3];
  int hull[MAX_DETAIL_VERTS];
  int nhull = 0;
  nverts = nin;
  std::copy(in, in + nin * 3, verts);
  // Cleared before any early return, so that a polygon left without triangles does not hand back
  // those of the previous one.
  sc.edges.clear();
  sc.tris.clear();
  const float cs = chf.cs;
  const float ics = 1.0f / cs;
  const float min_extent = poly_min_extent(verts, nverts);

  // Edges first, each from its lower end in x, z order, so that both polygons on an edge sample it alike.
  if (sample_dist > 0) {
    for (int i = 0, j = nin - 1; i < nin; j = i++) {
      const float* vj = &in[j * 3];
      const float* vi = &in[i * 3];
      bool swapped = false;
      // Where x is practically equal, z decides which end comes first; otherwise x does.
      if (std::fabs(vj[0] - vi[0]) < 1e-6f) {
        if (vj[2] > vi[2]) {
          std::swap(vj, vi);
          swapped = true;
        }
      } else if (vj[0] > vi[0]) {
        std::swap(vj, vi);
        swapped = true;
      }
      const float dx = vi[0] - vj[0];
      const float dy = vi[1] - vj[1];
      const float dz = vi[2] - vj[2];
      const float d = std::sqrt(dx * dx + dz * dz);
      // An edge 7 long with a sample distance of 2 gets 1 + 3 = 4 segments, so none is longer than
      // the sample distance until the cap applies.
      int nn = 1 + clamp_to_int(std::floor(d / sample_dist), 0, MAX_VERTS_PER_EDGE);
      if (nn >= MAX_VERTS_PER_EDGE) nn = MAX_VERTS_PER_EDGE - 1;
      // An edge adds at most nn - 1 vertices, so with this cap the count stays at or below
      // MAX_DETAIL_VERTS - 2 after it. The next edge can then still have nn = 1, which keeps the
      // division by nn valid.
      if (nverts + nn >= MAX_DETAIL_VERTS) nn = MAX_DETAIL_VERTS - 1 - nverts;
      for (int k = 0; k <= nn; ++k) {
        const float u = static_cast<float>(k) / static_cast<float>(nn);
        float* pos = &edge[k * 3];
        pos[0] = vj[0] + dx * u;
        pos[1] = vj[1] + dy * u;
        pos[2] = vj[2] + dz * u;
        // The interpolated height only guides the lookup and is then replaced by the floor found.
        // The two end samples shape the simplification but are not copied out, so corners keep the
        // mesh's heights.
        pos[1] = static_cast<float>(get_height(pos[0], pos[1], pos[2], ics, chf.ch, search_radius, hp)) * chf.ch;
      }
      // Indices of the samples kept, in order along the edge, starting with just its two ends.
      int idx[MAX_VERTS_PER_EDGE] = {0, nn};
      int nidx = 2;
      for (int k = 0; k < nidx - 1;) {
        const int a = idx[k];
        const int b = idx[k + 1];
        float maxd = 0;
        int maxi = -1;
        for (int m = a + 1; m < b; ++m) {
          const float dev = dist_pt_seg(&edge[m * 3], &edge[a * 3], &edge[b * 3]);
          if (dev > maxd) {
            maxd = dev;
            maxi = m;
          }
        }
        // Inserts the worst sample and stays at k, so the first half is checked again before
        // moving on. With {0, 4} and sample 2 too far off, the list becomes {0, 2, 4} and the span
        // 0 to 2 comes next.
        if (maxi != -1 && maxd > sample_max_error * sample_max_error) {
          for (int m = nidx; m > k; --m) idx[m] = idx[m - 1];
          idx[k + 1] = maxi;
          ++nidx;
        } else {
          ++k;
        }
      }
      // Only the edge's starting corner is added here; its other corner is added when that one
      // starts an edge. The hull thus begins with corner nin - 1 and holds each corner once.
      hull[nhull++] = j;
      // The samples of a swapped edge run against the outline, so they are taken backwards to keep
      // the hull in the polygon's order.
      if (swapped) {
        for (int k = nidx - 2; k > 0; --k) {
          std::copy_n(&edge[idx[k] * 3], 3, &verts[nverts * 3]);
          hull[nhull++] = nverts++;
        }
      } else {
        for (int k = 1; k < nidx - 1; ++k) {
          std::copy_n(&edge[idx[k] * 3], 3, &verts[nverts * 3]);
          hull[nhull++] = nverts++;
        }
      }
    }
  }

  // Without edge samples the hull is the polygon's own corners (the method would read an empty hull here).
  if (nhull == 0) {
    for (int i = 0; i < nin; ++i) hull[nhull++] = i;
  }
  if (nhull < 3) return;
  // A sliver gets no inner points.
  if (min_extent < sample_dist * 2) {
    triangulate_hull(verts, nhull, hull, nin, sc.tris);
    return;
  }
  // The first inner sample is measured against this triangulation of the outline, so it must exist
  // before the loop below.
  triangulate_hull(verts, nhull, hull, nin, sc.tris);
  if (sc.tris.empty()) return;

  if (sample_dist > 0) {
    float bmin[3] = {in[0], in[1], in[2]};
    float bmax[3] = {in[0], in[1], in[2]};
    for (int i = 1; i < nin; ++i) {
      for (int k = 0; k < 3; ++k) {
        bmin[k] = std::min(bmin[k], in[i * 3 + k]);
        bmax[k] = std::max(bmax[k], in[i * 3 + k]);
      }
    }
    // Samples sit at whole multiples of the sample distance, not at offsets from the polygon. An x
    // range of 3.1 to 8.2 with distance 2 gives indices 1 to 4, or positions 2, 4, 6 and 8. The
    // clamps keep the index differences within int.
    const int x0 = clamp_to_int(std::floor(bmin[0] / sample_dist), -(1 << 20), 1 << 20);
    const int x1 = clamp_to_int(std::ceil(bmax[0] / sample_dist), -(1 << 20), 1 << 20);
    const int z0 = clamp_to_int(std::floor(bmin[2] / sample_dist), -(1 << 20), 1 << 20);
    int z1 = clamp_to_int(std::ceil(bmax[2] / sample_dist), -(1 << 20), 1 << 20);
    sc.samples.clear();
    // A sample distance so fine that the grid outgrows its cap adds no inner points.
    if (static_cast<int64_t>(x1 - x0) * (z1 - z0) > MAX_DETAIL_SAMPLES) z1 = z0;
    for (int z = z0; z < z1; ++z) {
      for (int x = x0; x < x1; ++x) {
        // The middle of the polygon's height range is only a guide for get_height when the cell
        // has no floor of its own.
        const float pt[3] = {static_cast<float>(x) * sample_dist, (bmax[1] + bmin[1]) * 0.5f,
                             static_cast<float>(z) * sample_dist};
        // Samples near the outline would only crowd the edges' own points.
        if (dist_to_poly(nin, in, pt) > -sample_dist / 2) continue;
        sc.samples.insert(sc.samples.end(),
                          {x, get_height(pt[0], pt[1], pt[2], ics, chf.ch, search_radius, hp), z, 0});
      }
    }
    const int nsamples = static_cast<int>(sc.samples.size() / 4);
    triangle_boxes(verts, sc.tris, sc.boxes);
    // Each pass turns at most one sample into a vertex, so nsamples passes are enough. All unused
    // samples are measured again each time, because the last point changed the surface.
    for (int iter = 0; iter < nsamples; ++iter) {
      if (nverts >= MAX_DETAIL_VERTS) break;
      float bestpt[3] = {0, 0, 0};
      float bestd = 0;
      int besti = -1;
      for (int i = 0; i < nsamples; ++i) {
        const int* s = &sc.samples[i * 4];
        if (s[3]) continue;
        // A little jitter keeps regular grids of samples from lining up with the triangles' edges.
        const float pt[3] = {static_cast<float>(s[0]) * sample_dist + jitter_x(i) * cs * 0.1f,
                             static_cast<float>(s[1]) * chf.ch,
                             static_cast<float>(s[2]) * sample_dist + jitter_z(i) * cs * 0.1f};
        const float d = dist_to_tri_mesh(pt, verts, sc.tris, sc.boxes);
        // The jitter or the hull's shape can leave a sample over no triangle; it stays unused and
        // may be tried again in a later pass.
        if (d < 0) continue;
        // The strict comparison lets the first of equally distant samples win, which keeps the
        // result repeatable.
        if (d > bestd) {
          bestd = d;
          besti = i;
          std::copy_n(pt, 3, bestpt);
        }
      }
      // This error is a plain vertical distance, so it is compared unsquared, unlike the one for
      // edges. The worst sample being within it means all measured ones are.
      if (bestd <= sample_max_error || besti == -1) break;
      sc.samples[besti * 4 + 3] = 1;
      // The jittered position is stored, the same one that was measured.
      std::copy_n(bestpt, 3, &verts[nverts * 3]);
      ++nverts;
      sc.edges.clear();
      sc.tris.clear();
      // The triangulation is made anew from all vertices with the hull unchanged. The boxes have
      // to be rebuilt right after it, or the next pass would test new triangles against old boxes.
      delaunay_hull(nverts, verts, nhull, hull, sc.tris, sc.edges);
      triangle_boxes(verts, sc.tris, sc.boxes);
    }
  }
  if (sc.tris.size() / 4 > static_cast<size_t>(MAX_DETAIL_TRIS)) sc.tris.resize(MAX_DETAIL_TRIS * 4);
}

// When the polygon's own region gives no floor under it, walk from the span nearest a corner towards the
// polygon's centre and flood from there.
void seed_with_poly_center(const CompactHeightfield& chf, const uint16_t* poly, int npoly,
                           const std::vector<uint16_t>& verts, int bs, HeightPatch& hp, std::deque<int>& queue) {
  // Pairs of x and z: the corner's own cell, then its eight neighbours. A vertex lies at the
  // meeting point of cells, so the matching floor may be in any cell around it.
  static constexpr int OFFSET[9 * 2] = {0, 0, -1, -1, 0, -1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, -1, 0};
  int start_x = 0;
  int start_z = 0;
  int start_i = -1;
  int dmin = UNSET_HEIGHT;
  // A span at exactly the corner's height cannot be beaten, so a distance of 0 ends all three
  // loops.
  for (int j = 0; j < npoly && dmin > 0; ++j) {
    for (int k = 0; k < 9 && dmin > 0; ++k) {
      const int ax = verts[poly[j] * 3] + OFFSET[k * 2];
      const int ay = verts[poly[j] * 3 + 1];
      const int az = verts[poly[j] * 3 + 2] + OFFSET[k * 2 + 1];
      if (ax < hp.xmin || ax >= hp.xmin + hp.width || az < hp.zmin || az >= hp.zmin + hp.height) continue;
      const CompactCell& c = chf.cells[(ax + bs) + (az + bs) * chf.width];
      for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni && dmin > 0; ++i) {
        const int d = std::abs(ay - static_cast<int>(chf.spans[i].y));
        if (d < dmin) {
          start_x = ax;
          start_z = az;
          start_i = i;
          dmin = d;
        }
      }
    }
  }
  queue.clear();
  // With no span near any corner the queue stays empty, so the flood does nothing and the patch
  // stays unset.
  if (start_i < 0) return;
  int pcx = 0;
  int pcz = 0;
  for (int j = 0; j < npoly; ++j) {
    pcx += verts[poly[j] * 3];
    pcz += verts[poly[j] * 3 + 2];
  }
  pcx /= npoly;
  pcz /= npoly;
  // A depth-first walk that records where it has been, so that it cannot get stuck behind a notch.
  std::vector<int> stack{start_x, start_z, start_i};
  int dirs[4] = {0, 1, 2, 3};
  // For the length of the walk the patch holds visited marks: 0 for untouched, 1 for already
  // pushed. The marks limit how often a cell is pushed, so the walk ends even when the centre
  // cannot be reached.
  std::fill(hp.data.begin(), hp.data.end(), 0);
  int cx = -1;
  int cz = -1;
  int ci = -1;
  while (stack.size() >= 3) {
    ci = stack.back();
    stack.pop_back();
    cz = stack.back();
    stack.pop_back();
    cx = stack.back();
    stack.pop_back();
    // If the centre is never reached, the stack runs dry and the last cell visited becomes the
    // seed.
    if (cx == pcx && cz == pcz) break;
    int direct;
    // Picks the direction that leads to the centre, first along x and then along z.
    if (cx == pcx) {
      direct = pcz > cz ? 1 : 3;
    } else {
      direct = pcx > cx ? 2 : 0;
    }
    // The stack returns the last push first, so the preferred direction goes into the last slot.
    // Heading towards larger x picks direction 2 and the order becomes 0, 1, 3, 2. The same swap
    // after the loop restores the order.
    std::swap(dirs[direct], dirs[3]);
    const CompactSpan& cs = chf.spans[ci];
    for (int i = 0; i < 4; ++i) {
      const int dir = dirs[i];
      if (get_con(cs, dir) == NOT_CONNECTED) continue;
      const int nx = cx + dir_offset_x(dir);
      const int nz = cz + dir_offset_y(dir);
      const int hx = nx - hp.xmin;
      const int hz = nz - hp.zmin;
      if (hx < 0 || hx >= hp.width || hz < 0 || hz >= hp.height) continue;
      if (hp.data[hx + hz * hp.width] != 0) continue;
      hp.data[hx + hz * hp.width] = 1;
      stack.insert(stack.end(), {nx, nz, neighbour_row(chf, cx + bs, cz + bs, ci, dir)});
    }
    std::swap(dirs[direct], dirs[3]);
  }
  // The visited marks must go before the flood, which would otherwise take them for floors of
  // height 0 and 1.
  std::fill(hp.data.begin(), hp.data.end(), UNSET_HEIGHT);
  if (ci < 0) return;
  // The queue holds heightfield coordinates with the border added, while the patch index below
  // leaves the border out.
  queue.insert(queue.end(), {cx + bs, cz + bs, ci});
  hp.data[(cx - hp.xmin) + (cz - hp.zmin) * hp.width] = chf.spans[ci].y;
}

// Fills the patch with the floors of the polygon's region, then floods outwards over the remaining cells.
void get_height_data(const CompactHeightfield& chf, const uint16_t* poly, int npoly, const std::vector<uint16_t>& verts,
                     int bs, HeightPatch& hp, std::deque<int>& queue, uint16_t region) {
  queue.clear();
  hp.data.assign(static_cast<size_t>(hp.width) * hp.height, UNSET_HEIGHT);
  bool empty = true;
  // A polygon made from several regions may overlap others of them: it floods from its centre instead.
  if (region != MULTIPLE_REGS) {
    for (int hz = 0; hz < hp.height; ++hz) {
      const int z = hp.zmin + hz + bs;
      for (int hx = 0; hx < hp.width; ++hx) {
        const int x = hp.xmin + hx + bs;
        const CompactCell& c = chf.cells[x + z * chf.width];
        for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
          const CompactSpan& s = chf.spans[i];
          // The first span of the region in a column gives the cell its floor, and the break below
          // ignores any others above it.
          if (s.reg != region) continue;
          hp.data[hx + hz * hp.width] = s.y;
          empty = false;
          bool border = false;
          for (int dir = 0; dir < 4; ++dir) {
            if (get_con(s, dir) == NOT_CONNECTED) continue;
            if (chf.spans[neighbour_row(chf, x, z, i, dir)].reg != region) {
              border = true;
              break;
            }
          }
          // Only cells touching another region can lead the flood to cells still unset, so the
          // region's interior is not queued.
          if (border) queue.insert(queue.end(), {x, z, i});
          break;
        }
      }
    }
  }
  // This also covers a polygon whose single region has no span inside the patch.
  if (empty) seed_with_poly_center(chf, poly, npoly, verts, bs, hp, queue);
  // Breadth-first over triples of x, z and span index. Moving only through span connections keeps
  // the flood on floors linked to the seed, not on whatever else lies in the same column.
  while (!queue.empty()) {
    const int cx = queue[0];
    const int cz = queue[1];
    const int ci = queue[2];
    queue.erase(queue.begin(), queue.begin() + 3);
    const CompactSpan& cs = chf.spans[ci];
    for (int dir = 0; dir < 4; ++dir) {
      if (get_con(cs, dir) == NOT_CONNECTED) continue;
      const int ax = cx + dir_offset_x(dir);
      const int az = cz + dir_offset_y(dir);
      const int hx = ax - hp.xmin - bs;
      const int hz = az - hp.zmin - bs;
      if (hx < 0 || hz < 0 || hx >= hp.width || hz >= hp.height) continue;
      // The first floor to reach a cell stays, so the region's own floors are not overwritten.
      // Each cell is queued here at most once, which makes the loop end.
      if (hp.data[hx + hz * hp.width] != UNSET_HEIGHT) continue;
      const int ai = neighbour_row(chf, cx, cz, ci, dir);
      hp.data[hx + hz * hp.width] = chf.spans[ai].y;
      queue.insert(queue.end(), {ax, az, ai});
    }
  }
}

// Returns 1 when both points lie within 0.001 of the same polygon edge. Two points on different
// edges do not count, since the line between them crosses the interior.
uint8_t edge_flag(const float* va, const float* vb, const float* vpoly, int npoly) {
  constexpr float THR_SQR = 0.001f * 0.001f;
  for (int i = 0, j = npoly - 1; i < npoly; j = i++) {
    if (dist_pt_seg2d(va, &vpoly[j * 3], &vpoly[i * 3]) < THR_SQR &&
        dist_pt_seg2d(vb, &vpoly[j * 3], &vpoly[i * 3]) < THR_SQR) {
      return 1;
    }
  }
  return 0;
}

// The mesh's indices and the grid it names must agree before any of it is read.
bool mesh_fits(const PolyMesh& mesh, const CompactHeightfield& chf) {
  if (mesh.nvp < 3 || mesh.nvp > MAX_VERTS_PER_POLY || mesh.npolys < 0 || mesh.nverts < 0) return false;
  // Each polygon takes nvp * 2 entries, and its corner indices are the first nvp of them, ended
  // early by MESH_NULL_IDX.
  if (mesh.polys.size() < static_cast<size_t>(mesh.npolys) * mesh.nvp * 2) return false;
  if (mesh.verts.size() < static_cast<size_t>(mesh.nverts) * 3) return false;
  if (mesh.regs.size() < static_cast<size_t>(mesh.npolys)) return false;
  if (chf.cells.size() != static_cast<size_t>(chf.width) * chf.height || chf.spans.size() != static_cast<size_t>(chf.span_count)) {
    return false;
  }
  const int bs = mesh.border_size;
  if (bs < 0) return false;
  for (int i = 0; i < mesh.nverts; ++i) {
    if (mesh.verts[i * 3] + bs > chf.width || mesh.verts[i * 3 + 2] + bs > chf.height) return false;
  }
  for (int i = 0; i < mesh.npolys; ++i) {
    const uint16_t* p = &mesh.polys[i * mesh.nvp * 2];
    int n = 0;
    for (int j = 0; j < mesh.nvp && p[j] != MESH_NULL_IDX; ++j, ++n) {
      if (p[j] >= mesh.nverts) return false;
    }
    // Later code divides by the corner count and builds a hull from the corners, so fewer than
    // three rejects the whole mesh.
    if (n < 3) return false;
  }
  return true;
}

}  // namespace

// Returns an empty result for an empty mesh or one that fails mesh_fits. Otherwise each polygon
// goes through the same steps in order: fill its height patch, build its triangles, move them to
// world space, append them.
DetailMesh build_detail_mesh(const PolyMesh& mesh, const CompactHeightfield& chf, float sample_dist,
                             float sample_error) {
  DetailMesh dmesh;
  if (mesh.nverts == 0 || mesh.npolys == 0 || !mesh_fits(mesh, chf)) return dmesh;
  const int nvp = mesh.nvp;
  const float cs = mesh.cs;
  const float ch = mesh.ch;
  const std::array<float, 3> orig = mesh.bmin;
  const int border_size = mesh.border_size;
  // In cells, rounded up and never below 1: an edge error of 1.3 searches 2 cells out.
  const int search_radius = std::max(1, clamp_to_int(std::ceil(mesh.max_edge_error), 0, 1 << 16));

  // Every polygon's box, one cell wider on each side, clipped to the grid.
  std::vector<int> bounds(static_cast<size_t>(mesh.npolys) * 4);
  for (int i = 0; i < mesh.npolys; ++i) {
    const uint16_t* p = &mesh.polys[i * nvp * 2];
    int xmin = chf.width, xmax = 0, zmin = chf.height, zmax = 0;
    for (int j = 0; j < nvp && p[j] != MESH_NULL_IDX; ++j) {
      const uint16_t* v = &mesh.verts[p[j] * 3];
      xmin = std::min<int>(xmin, v[0]);
      xmax = std::max<int>(xmax, v[0]);
      zmin = std::min<int>(zmin, v[2]);
      zmax = std::max<int>(zmax, v[2]);
    }
    bounds[i * 4] = std::max(0, xmin - 1);
    bounds[i * 4 + 1] = std::min(chf.width, xmax + 1);
    bounds[i * 4 + 2] = std::max(0, zmin - 1);
    bounds[i * 4 + 3] = std::min(chf.height, zmax + 1);
  }

  // Four numbers per polygon: first vertex, vertex count, first triangle, triangle count.
  dmesh.meshes.assign(static_cast<size_t>(mesh.npolys) * 4, 0);
  HeightPatch hp;
  std::deque<int> queue;
  PolyDetailScratch sc;
  float poly[MAX_VERTS_PER_POLY * 3];
  // Triangle indices are stored in one byte each, so a submesh can address no more than 256
  // vertices.
  float verts[256 * 3];
  for (int i = 0; i < mesh.npolys; ++i) {
    const uint16_t* p = &mesh.polys[i * nvp * 2];
    int npoly = 0;
    for (int j = 0; j < nvp && p[j] != MESH_NULL_IDX; ++j) {
      const uint16_t* v = &mesh.verts[p[j] * 3];
      // Cells become world units here, still relative to the mesh's minimum corner, because
      // get_height turns positions straight back into cells. The origin is added only after the
      // triangles are built.
      poly[j * 3] = static_cast<float>(v[0]) * cs;
      poly[j * 3 + 1] = static_cast<float>(v[1]) * ch;
      poly[j * 3 + 2] = static_cast<float>(v[2]) * cs;
      ++npoly;
    }
    hp.xmin = bounds[i * 4];
    hp.zmin = bounds[i * 4 + 2];
    hp.width = std::max(0, bounds[i * 4 + 1] - bounds[i * 4]);
    hp.height = std::max(0, bounds[i * 4 + 3] - bounds[i * 4 + 2]);
    get_height_data(chf, p, npoly, mesh.verts, border_size, hp, queue, mesh.regs[i]);
    int nverts = 0;
    build_poly_detail(poly, npoly, sample_dist, sample_error, search_radius, chf, hp, verts, nverts, sc);

    for (int j = 0; j < nverts; ++j) {
      verts[j * 3] += orig[0];
      verts[j * 3 + 1] += orig[1] + chf.ch;  // the floor is the top of the voxel below it
      verts[j * 3 + 2] += orig[2];
    }
    // The outline moves by the same origin as the vertices, since edge_flag compares the two.
    for (int j = 0; j < npoly; ++j) {
      poly[j * 3] += orig[0];
      poly[j * 3 + 1] += orig[1];
      poly[j * 3 + 2] += orig[2];
    }
    const size_t ntris = sc.tris.size() / 4;
    // Both starting offsets are read before this polygon's data is appended.
    dmesh.meshes[i * 4] = static_cast<uint32_t>(dmesh.verts.size() / 3);
    dmesh.meshes[i * 4 + 1] = static_cast<uint32_t>(nverts);
    dmesh.meshes[i * 4 + 2] = static_cast<uint32_t>(dmesh.tris.size() / 4);
    dmesh.meshes[i * 4 + 3] = static_cast<uint32_t>(ntris);
    dmesh.verts.insert(dmesh.verts.end(), verts, verts + nverts * 3);
    for (size_t j = 0; j < ntris; ++j) {
      const int* t = &sc.tris[j * 4];
      const float* va = &verts[t[0] * 3];
      const float* vb = &verts[t[1] * 3];
      const float* vc = &verts[t[2] * 3];
      // Two bits per side, ab lowest, then bc, then ca. A triangle with ab and ca on the outline
      // gets 1 + 16 = 17.
      const uint8_t flags = static_cast<uint8_t>(edge_flag(va, vb, poly, npoly) | (edge_flag(vb, vc, poly, npoly) << 2) |
                                                 (edge_flag(vc, va, poly, npoly) << 4));
      // The indices count from the submesh's first vertex, so a reader adds the polygon's vertex
      // offset from the meshes table.
      dmesh.tris.insert(dmesh.tris.end(), {static_cast<uint8_t>(t[0]), static_cast<uint8_t>(t[1]),
                                           static_cast<uint8_t>(t[2]), flags});
    }
  }
  return dmesh;
}

}  // namespace navbuild
