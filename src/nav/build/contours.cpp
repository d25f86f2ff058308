// Stage 10: the outline of every region, traced along the edges of its spans, simplified to within the maximum
// error and with long wall edges split; holes are joined into the outline of their region by a short cut, so that
// every region ends with one outline. Vertices are in cells of the tile without its border.
#include "nav/build/navbuild.h"

#include <algorithm>
#include <cmath>

#include "nav/build/navbuild_internal.h"

namespace navbuild {

namespace {

// The height of the corner of span i clockwise after edge dir: the highest floor around it. A corner between two
// border-band spans and two spans of one area is marked, for the polygon mesh to remove.
int corner_height(const CompactHeightfield& chf, int x, int z, int i, int dir, bool& is_border_vertex) {
  const CompactSpan& s = chf.spans[i];
  int ch = s.y;
  const int dirp = (dir + 1) & 3;
  // The four slots go round the corner in order: this span, the neighbour across dir, the
  // diagonal, the neighbour across dirp. Slots j and j + 1 are therefore always side by side,
  // which the pair test below relies on. A slot nobody fills stays 0.
  uint32_t regs[4] = {0, 0, 0, 0};
  // Region and area together, so that a vertex between two areas is never taken for a border vertex.
  regs[0] = chf.spans[i].reg | (static_cast<uint32_t>(chf.areas[i]) << 16);
  if (get_con(s, dir) != NOT_CONNECTED) {
    const int ax = x + dir_offset_x(dir);
    const int az = z + dir_offset_y(dir);
    const int ai = neighbour_row(chf, x, z, i, dir);
    const CompactSpan& as = chf.spans[ai];
    ch = std::max<int>(ch, as.y);
    regs[1] = as.reg | (static_cast<uint32_t>(chf.areas[ai]) << 16);
    if (get_con(as, dirp) != NOT_CONNECTED) {
      const int ai2 = neighbour_row(chf, ax, az, ai, dirp);
      ch = std::max<int>(ch, chf.spans[ai2].y);
      regs[2] = chf.spans[ai2].reg | (static_cast<uint32_t>(chf.areas[ai2]) << 16);
    }
  }
  // The diagonal span can be reached by way of either neighbour, and one way may be closed where
  // the other is open, so both are tried. If both are open, the height takes the larger value and
  // regs[2] keeps the span found by this second way.
  if (get_con(s, dirp) != NOT_CONNECTED) {
    const int ax = x + dir_offset_x(dirp);
    const int az = z + dir_offset_y(dirp);
    const int ai = neighbour_row(chf, x, z, i, dirp);
    const CompactSpan& as = chf.spans[ai];
    ch = std::max<int>(ch, as.y);
    regs[3] = as.reg | (static_cast<uint32_t>(chf.areas[ai]) << 16);
    if (get_con(as, dir) != NOT_CONNECTED) {
      const int ai2 = neighbour_row(chf, ax, az, ai, dir);
      ch = std::max<int>(ch, chf.spans[ai2].y);
      regs[2] = chf.spans[ai2].reg | (static_cast<uint32_t>(chf.areas[ai2]) << 16);
    }
  }
  // The border pair may lie on any side of the corner, so all four rotations are tried. The pair
  // must match in region and area, the two opposite spans must be free of the border bit and share
  // an area, and a slot still at 0 rules the corner out.
  for (int j = 0; j < 4; ++j) {
    const int a = j;
    const int b = (j + 1) & 3;
    const int c = (j + 2) & 3;
    const int d = (j + 3) & 3;
    const bool two_same_exts = (regs[a] & regs[b] & BORDER_REG) != 0 && regs[a] == regs[b];
    const bool two_ints = ((regs[c] | regs[d]) & BORDER_REG) == 0;
    const bool ints_same_area = (regs[c] >> 16) == (regs[d] >> 16);
    const bool no_zeros = regs[a] != 0 && regs[b] != 0 && regs[c] != 0 && regs[d] != 0;
    if (two_same_exts && two_ints && ints_same_area && no_zeros) {
      is_border_vertex = true;
      break;
    }
  }
  return ch;
}

// Follows one closed outline from span i and appends x, y, z and a neighbour value for each edge
// passed. At a flagged edge it emits the corner and turns to the next direction; at an open one it
// steps into the neighbour and turns back by one, which keeps the outline on the same side. Span i
// must have at least one flag set, or the search for the first direction would not stop.
void walk_contour(const CompactHeightfield& chf, int x, int z, int i, std::vector<uint8_t>& flags,
                  std::vector<int32_t>& points) {
  int dir = 0;
  while ((flags[i] & (1 << dir)) == 0) ++dir;
  const int start_dir = dir;
  const int start_i = i;
  const uint8_t area = chf.areas[i];
  int iter = 0;
  // The step limit bounds the walk if it never comes back to its starting span and direction; the
  // points gathered so far are then kept.
  while (++iter < 40000) {
    if (flags[i] & (1 << dir)) {
      bool is_border_vertex = false;
      bool is_area_border = false;
      int px = x;
      const int py = corner_height(chf, x, z, i, dir, is_border_vertex);
      int pz = z;
      // The corner is the one at the far end of the edge just passed. For a span at 5, 7 the
      // directions 0 to 3 give 5, 8, then 6, 8, then 6, 7, then 5, 7.
      switch (dir) {
        case 0: ++pz; break;
        case 1: ++px; ++pz; break;
        case 2: ++px; break;
        default: break;
      }
      // Stays 0 when nothing lies across the edge, which is how simplify_contour recognises a
      // wall.
      int32_t r = 0;
      const CompactSpan& s = chf.spans[i];
      if (get_con(s, dir) != NOT_CONNECTED) {
        const int ai = neighbour_row(chf, x, z, i, dir);
        r = chf.spans[ai].reg;
        if (area != chf.areas[ai]) is_area_border = true;
      }
      if (is_border_vertex) r |= BORDER_VERTEX;
      if (is_area_border) r |= AREA_BORDER;
      points.insert(points.end(), {px, py, pz, r});
      // Clearing the flag keeps the scan in build_contours from starting the same outline again
      // from another of its spans.
      flags[i] = static_cast<uint8_t>(flags[i] & ~(1 << dir));
      dir = (dir + 1) & 3;
    } else {
      const CompactSpan& s = chf.spans[i];
      if (get_con(s, dir) == NOT_CONNECTED) return;  // cannot happen on an edge between spans of one region
      const int ni = neighbour_row(chf, x, z, i, dir);
      x += dir_offset_x(dir);
      z += dir_offset_y(dir);
      i = ni;
      dir = (dir + 3) & 3;
    }
    if (start_i == i && start_dir == dir) break;
  }
}

// Height is left out by passing 0 for y, so simplification judges the outline only as seen from
// above.
float distance_pt_seg(int x, int z, int px, int pz, int qx, int qz) {
  const float pt[3] = {static_cast<float>(x), 0, static_cast<float>(z)};
  const float p[3] = {static_cast<float>(px), 0, static_cast<float>(pz)};
  const float q[3] = {static_cast<float>(qx), 0, static_cast<float>(qz)};
  return dist_pt_seg2d(pt, p, q);
}

// Places a raw point between vertex i and its successor. For the last vertex this appends at the
// end, which is still right because the outline is closed. The fourth value is the raw index, not
// a region; p must not point into `simplified`, since the insertion may move its storage.
void insert_after(std::vector<int32_t>& simplified, size_t i, const int32_t* p, int32_t raw_index) {
  simplified.insert(simplified.begin() + static_cast<std::ptrdiff_t>((i + 1) * 4), {p[0], p[1], p[2], raw_index});
}

// Reduces the raw outline in stages: fixed vertices, then points needed for the error limit, then
// splits of long edges. Until the last loop the fourth value of each simplified vertex is its
// index in `points`, which the stages use to find the raw points between two vertices. It expects
// `simplified` empty and `points` with at least one entry.
void simplify_contour(const std::vector<int32_t>& points, std::vector<int32_t>& simplified, float max_error,
                      int max_edge_len, int flags) {
  const int pn = static_cast<int>(points.size() / 4);
  bool has_connections = false;
  for (int i = 0; i < pn; ++i) {
    if ((points[i * 4 + 3] & CONTOUR_REG_MASK) != 0) {
      has_connections = true;
      break;
    }
  }
  if (has_connections) {
    // Every place where the neighbour region or area changes is a vertex.
    for (int i = 0; i < pn; ++i) {
      const int ii = (i + 1) % pn;
      const bool different_regs = (points[i * 4 + 3] & CONTOUR_REG_MASK) != (points[ii * 4 + 3] & CONTOUR_REG_MASK);
      const bool area_borders = (points[i * 4 + 3] & AREA_BORDER) != (points[ii * 4 + 3] & AREA_BORDER);
      if (different_regs || area_borders) {
        simplified.insert(simplified.end(), {points[i * 4], points[i * 4 + 1], points[i * 4 + 2], i});
      }
    }
  }
  // This is also reached when a single neighbour region surrounds the whole outline, since no
  // change along it then yields a vertex to start from.
  if (simplified.empty()) {
    // An island: start from its lower-left and upper-right points.
    int llx = points[0], lly = points[1], llz = points[2], lli = 0;
    int urx = points[0], ury = points[1], urz = points[2], uri = 0;
    for (int i = 0; i < pn; ++i) {
      const int x = points[i * 4];
      const int y = points[i * 4 + 1];
      const int z = points[i * 4 + 2];
      if (x < llx || (x == llx && z < llz)) {
        llx = x;
        lly = y;
        llz = z;
        lli = i;
      }
      if (x > urx || (x == urx && z > urz)) {
        urx = x;
        ury = y;
        urz = z;
        uri = i;
      }
    }
    simplified.insert(simplified.end(), {llx, lly, llz, lli, urx, ury, urz, uri});
  }

  // Adds the raw point farthest from each segment until all lie within the error. Segments are walked in one
  // direction of x, z order, so that two regions sharing an edge simplify it alike.
  for (size_t i = 0; i < simplified.size() / 4;) {
    const size_t ii = (i + 1) % (simplified.size() / 4);
    int ax = simplified[i * 4];
    int az = simplified[i * 4 + 2];
    const int ai = simplified[i * 4 + 3];
    int bx = simplified[ii * 4];
    int bz = simplified[ii * 4 + 2];
    const int bi = simplified[ii * 4 + 3];
    float maxd = 0;
    int maxi = -1;
    int ci;
    int cinc;
    int endi;
    // Adding pn - 1 modulo pn steps back by one. With 10 raw points, ai 7 and bi 2, the forward
    // walk visits 8, 9, 0, 1 and the backward walk 1, 0, 9, 8; both leave out the end vertices.
    if (bx > ax || (bx == ax && bz > az)) {
      cinc = 1;
      ci = (ai + cinc) % pn;
      endi = bi;
    } else {
      cinc = pn - 1;
      ci = (bi + cinc) % pn;
      endi = ai;
      std::swap(ax, bx);
      std::swap(az, bz);
    }
    // Only wall edges and edges between areas are tessellated.
    if ((points[ci * 4 + 3] & CONTOUR_REG_MASK) == 0 || (points[ci * 4 + 3] & AREA_BORDER)) {
      // An edge shared by two regions of one area skips this loop, so maxi stays -1 and the edge
      // remains straight.
      while (ci != endi) {
        const float d = distance_pt_seg(points[ci * 4], points[ci * 4 + 2], ax, az, bx, bz);
        // The strict comparison keeps the first of several equally distant points, so the
        // direction of the walk decides ties.
        if (d > maxd) {
          maxd = d;
          maxi = ci;
        }
        ci = (ci + cinc) % pn;
      }
    }
    // The distance is held against the squared error: with an error of 1.3 it must exceed 1.69.
    // After an insertion i stays put, so the shortened segment from i to the new point is tested
    // again before the walk moves on.
    if (maxi != -1 && maxd > max_error * max_error) {
      insert_after(simplified, i, &points[maxi * 4], maxi);
    } else {
      ++i;
    }
  }

  // Splits edges longer than the limit at their middle raw point.
  if (max_edge_len > 0 && (flags & (CONTOUR_TESS_WALL_EDGES | CONTOUR_TESS_AREA_EDGES)) != 0) {
    for (size_t i = 0; i < simplified.size() / 4;) {
      const size_t ii = (i + 1) % (simplified.size() / 4);
      const int ax = simplified[i * 4];
      const int az = simplified[i * 4 + 2];
      const int ai = simplified[i * 4 + 3];
      const int bx = simplified[ii * 4];
      const int bz = simplified[ii * 4 + 2];
      const int bi = simplified[ii * 4 + 3];
      int maxi = -1;
      // The raw point after the start vertex carries the neighbour of the edge that leaves it, so
      // it tells whether this is a wall or an area edge.
      const int ci = (ai + 1) % pn;
      bool tess = false;
      if ((flags & CONTOUR_TESS_WALL_EDGES) && (points[ci * 4 + 3] & CONTOUR_REG_MASK) == 0) tess = true;
      if ((flags & CONTOUR_TESS_AREA_EDGES) && (points[ci * 4 + 3] & AREA_BORDER)) tess = true;
      if (tess) {
        const int dx = bx - ax;
        const int dz = bz - az;
        if (dx * dx + dz * dz > static_cast<int64_t>(max_edge_len) * max_edge_len) {
          // Counts raw steps from ai to bi across the wrap: with 10 points, ai 8 and bi 3 this
          // gives 5. With a single step there is no raw point in between, and halving it could
          // pick an end vertex again.
          const int n = bi < ai ? (bi + pn - ai) : (bi - ai);
          if (n > 1) {
            // The rounding depends on the direction so that both sides of a shared edge split at
            // the same corner. With n at 5 one side goes 2 steps from its start and the other,
            // walking the opposite way, goes 3.
            if (bx > ax || (bx == ax && bz > az)) {
              maxi = (ai + n / 2) % pn;
            } else {
              maxi = (ai + (n + 1) / 2) % pn;
            }
          }
        }
      }
      if (maxi != -1) {
        insert_after(simplified, i, &points[maxi * 4], maxi);
      } else {
        ++i;
      }
    }
  }

  // The border-vertex flag comes from the vertex's own raw point, the neighbour region from the next one.
  for (size_t i = 0; i < simplified.size() / 4; ++i) {
    // walk_contour stores an edge's neighbour with the corner that ends the edge, so the edge
    // leaving a vertex is described by the next raw point. This loop has to come last, because it
    // overwrites the raw indices the earlier stages read.
    const int ai = (simplified[i * 4 + 3] + 1) % pn;
    const int bi = simplified[i * 4 + 3];
    simplified[i * 4 + 3] =
        (points[ai * 4 + 3] & (CONTOUR_REG_MASK | AREA_BORDER)) | (points[bi * 4 + 3] & BORDER_VERTEX);
  }
}

// Two neighbouring vertices at one x, z would confuse the triangulation: one of them goes.
void remove_degenerate_segments(std::vector<int32_t>& simplified) {
  int npts = static_cast<int>(simplified.size() / 4);
  // npts shrinks with each erased vertex, so next_index keeps wrapping from the current last
  // vertex to the first.
  for (int i = 0; i < npts; ++i) {
    const int ni = next_index(i, npts);
    if (vequal(&simplified[i * 4], &simplified[ni * 4])) {
      simplified.erase(simplified.begin() + i * 4, simplified.begin() + i * 4 + 4);
      --npts;
    }
  }
}

// Signed area in the x, z plane by the shoelace sum, rounded to whole cells; the sign gives the
// winding. A square of two by two cells in the order walk_contour emits its corners sums to 8 and
// returns 4.
int area_of_polygon(const std::vector<int32_t>& verts) {
  const int n = static_cast<int>(verts.size() / 4);
  int area = 0;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    area += verts[i * 4] * verts[j * 4 + 2] - verts[j * 4] * verts[i * 4 + 2];
  }
  return (area + 1) / 2;
}

// Tells whether the line from vertex i towards pj sets off into the inside of the polygon. At a
// convex corner pj must lie strictly between the two edges; at a reflex corner it is enough that
// pj is not within the outer wedge.
bool in_cone(int i, int n, const int32_t* verts, const int32_t* pj) {
  const int32_t* pi = &verts[i * 4];
  const int32_t* pi1 = &verts[next_index(i, n) * 4];
  const int32_t* pin1 = &verts[prev_index(i, n) * 4];
  if (left_on(pin1, pi, pi1)) return left(pi, pj, pin1) && left(pj, pi, pi1);
  return !(left_on(pi, pj, pi1) && left_on(pj, pi, pin1));
}

// Tells whether the cut d0 to d1 crosses an edge of the contour. The two edges at vertex i are
// passed over, and -1 passes over none by index. Edges that share a position with either end are
// also ignored, which covers the corner the cut starts from and the doubled vertices left by
// earlier merges.
bool intersect_seg_contour(const int32_t* d0, const int32_t* d1, int i, int n, const int32_t* verts) {
  for (int k = 0; k < n; ++k) {
    const int k1 = next_index(k, n);
    if (i == k || i == k1) continue;
    const int32_t* p0 = &verts[k * 4];
    const int32_t* p1 = &verts[k1 * 4];
    if (vequal(d0, p0) || vequal(d1, p0) || vequal(d0, p1) || vequal(d1, p1)) continue;
    if (intersect(d0, d1, p0, p1)) return true;
  }
  return false;
}

// One hole of a region. `contour` indexes the contour set and `leftmost` the hole's vertices; minx
// and minz are the position of that leftmost vertex, so minz need not be the hole's smallest z.
// All but `contour` are filled in by merge_region_holes.
struct Hole {
  int contour;
  int minx;
  int minz;
  int leftmost;
};

// Joins each hole of a region into its outline through the shortest cut that crosses nothing, holes taken from
// left to right.
void merge_region_holes(ContourSet& cset, int outline, std::vector<Hole>& holes) {
  for (Hole& h : holes) {
    const std::vector<int32_t>& v = cset.contours[h.contour].verts;
    h.minx = v[0];
    h.minz = v[2];
    h.leftmost = 0;
    for (int i = 1; i < static_cast<int>(v.size() / 4); ++i) {
      if (v[i * 4] < h.minx || (v[i * 4] == h.minx && v[i * 4 + 2] < h.minz)) {
        h.minx = v[i * 4];
        h.minz = v[i * 4 + 2];
        h.leftmost = i;
      }
    }
  }
  // By the time a hole is handled, the ones further left that found a cut are part of the outline,
  // so its own cut may end on one of them.
  std::stable_sort(holes.begin(), holes.end(), [](const Hole& a, const Hole& b) {
    return a.minx != b.minx ? a.minx < b.minx : a.minz < b.minz;
  });
  struct Diagonal {
    int vert;
    int dist;
  };
  std::vector<Diagonal> diags;
  for (size_t i = 0; i < holes.size(); ++i) {
    Contour& out = cset.contours[outline];
    Contour& hole = cset.contours[holes[i].contour];
    const int hole_n = static_cast<int>(hole.verts.size() / 4);
    int index = -1;
    int best_vertex = holes[i].leftmost;
    // The leftmost vertex is tried first; if no outline vertex can be reached from it, the search
    // moves on round the hole until each vertex has had a turn.
    for (int iter = 0; iter < hole_n; ++iter) {
      const int out_n = static_cast<int>(out.verts.size() / 4);
      diags.clear();
      const int32_t* corner = &hole.verts[best_vertex * 4];
      for (int j = 0; j < out_n; ++j) {
        if (in_cone(j, out_n, out.verts.data(), corner)) {
          const int dx = out.verts[j * 4] - corner[0];
          const int dz = out.verts[j * 4 + 2] - corner[2];
          // The squared distance is enough here, since it only serves to order the candidates.
          diags.push_back({j, dx * dx + dz * dz});
        }
      }
      std::stable_sort(diags.begin(), diags.end(), [](const Diagonal& a, const Diagonal& b) { return a.dist < b.dist; });
      for (const Diagonal& d : diags) {
        const int32_t* pt = &out.verts[d.vert * 4];
        bool crosses = intersect_seg_contour(pt, corner, d.vert, out_n, out.verts.data());
        // Holes from i onwards, this one included, are not yet in the outline and have to be
        // tested separately. Holes merged earlier are covered by the test against the outline
        // above.
        for (size_t k = i; k < holes.size() && !crosses; ++k) {
          const std::vector<int32_t>& hv = cset.contours[holes[k].contour].verts;
          crosses = intersect_seg_contour(pt, corner, -1, static_cast<int>(hv.size() / 4), hv.data());
        }
        if (!crosses) {
          index = d.vert;
          break;
        }
      }
      if (index != -1) break;
      best_vertex = (best_vertex + 1) % hole_n;
    }
    // A hole without a clear cut stays apart; the polygon mesh then covers it.
    if (index == -1) continue;
    const int out_n = static_cast<int>(out.verts.size() / 4);
    std::vector<int32_t> merged;
    // Both loops below run one step past the full round, so each end of the cut appears twice and
    // the path crosses it there and back. An outline and a hole of 4 vertices each, cut from 1 to
    // 2, give 1, 2, 3, 0, 1 and then 2, 3, 0, 1, 2, ten in all.
    merged.reserve((static_cast<size_t>(out_n) + hole_n + 2) * 4);
    for (int k = 0; k <= out_n; ++k) {
      const int32_t* src = &out.verts[((index + k) % out_n) * 4];
      merged.insert(merged.end(), src, src + 4);
    }
    for (int k = 0; k <= hole_n; ++k) {
      const int32_t* src = &hole.verts[((best_vertex + k) % hole_n) * 4];
      merged.insert(merged.end(), src, src + 4);
    }
    out.verts = std::move(merged);
    // The emptied contour keeps its place in the set, because the outline and hole tables refer to
    // contours by index.
    hole.verts.clear();
  }
}

}  // namespace

// Marks the region edges of each span, traces and simplifies every closed run of them, then sorts
// the results by winding and merges holes into outlines. Regions must already be assigned and
// max_regions set, as both the edges and the tables for the holes come from them.
ContourSet build_contours(const CompactHeightfield& chf, float max_error, int max_edge_len, int flags) {
  const int w = chf.width;
  const int h = chf.height;
  const int border_size = chf.border_size;
  ContourSet cset;
  cset.bmin = chf.bmin;
  cset.bmax = chf.bmax;
  if (border_size > 0) {
    const float pad = static_cast<float>(border_size) * chf.cs;
    cset.bmin[0] += pad;
    cset.bmin[2] += pad;
    cset.bmax[0] -= pad;
    cset.bmax[2] -= pad;
  }
  cset.cs = chf.cs;
  cset.ch = chf.ch;
  // The border is taken off both sides: a field 72 cells wide with a border of 4 gives a contour
  // set 64 wide.
  cset.width = w - border_size * 2;
  cset.height = h - border_size * 2;
  cset.border_size = border_size;
  cset.max_error = max_error;
  if (chf.spans.size() != static_cast<size_t>(chf.span_count)) return cset;

  // Per span, the edges towards another region or nothing.
  std::vector<uint8_t> edge_flags(static_cast<size_t>(chf.span_count), 0);
  for (int z = 0; z < h; ++z) {
    for (int x = 0; x < w; ++x) {
      const CompactCell& c = chf.cells[x + z * w];
      for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
        const CompactSpan& s = chf.spans[i];
        if (!s.reg || (s.reg & BORDER_REG)) continue;
        int res = 0;
        for (int dir = 0; dir < 4; ++dir) {
          int r = 0;
          if (get_con(s, dir) != NOT_CONNECTED) r = chf.spans[neighbour_row(chf, x, z, i, dir)].reg;
          if (r == s.reg) res |= 1 << dir;
        }
        // `res` holds the sides where the region continues, and the exclusive or turns it into the
        // sides where it ends. Continuing across 0 and 1 gives 3, so the flags become 12, the
        // edges 2 and 3.
        edge_flags[i] = static_cast<uint8_t>(res ^ 0xF);
      }
    }
  }

  std::vector<int32_t> verts;
  std::vector<int32_t> simplified;
  verts.reserve(256);
  simplified.reserve(64);
  for (int z = 0; z < h; ++z) {
    for (int x = 0; x < w; ++x) {
      const CompactCell& c = chf.cells[x + z * w];
      for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
        // 0 means an inner span or one whose edges have all been traced, and skipping it meets
        // walk_contour's need for a set flag. 0xF is a span with no neighbour of its own region,
        // which gets no contour.
        if (edge_flags[i] == 0 || edge_flags[i] == 0xF) {
          edge_flags[i] = 0;
          continue;
        }
        const uint16_t reg = chf.spans[i].reg;
        if (!reg || (reg & BORDER_REG)) continue;
        verts.clear();
        simplified.clear();
        // A walk clears only the edges it passes, so the rim of a hole keeps its flags and is
        // traced later in the scan as another contour of the same region.
        walk_contour(chf, x, z, i, edge_flags, verts);
        simplify_contour(verts, simplified, max_error, max_edge_len, flags);
        remove_degenerate_segments(simplified);
        // Fewer than three vertices enclose no area, so the contour is dropped.
        if (simplified.size() / 4 < 3) continue;
        Contour cont;
        // Copied rather than moved, so that both buffers keep their storage for the next contour.
        cont.verts = simplified;
        cont.rverts = verts;
        if (border_size > 0) {
          for (size_t k = 0; k < cont.verts.size(); k += 4) {
            cont.verts[k] -= border_size;
            cont.verts[k + 2] -= border_size;
          }
          for (size_t k = 0; k < cont.rverts.size(); k += 4) {
            cont.rverts[k] -= border_size;
            cont.rverts[k + 2] -= border_size;
          }
        }
        cont.reg = reg;
        cont.area = chf.areas[i];
        cset.contours.push_back(std::move(cont));
      }
    }
  }

  // Outlines wind one way, holes the other; each region's holes join its outline.
  const size_t nconts = cset.contours.size();
  std::vector<int8_t> winding(nconts);
  int nholes = 0;
  for (size_t i = 0; i < nconts; ++i) {
    winding[i] = area_of_polygon(cset.contours[i].verts) < 0 ? -1 : 1;
    if (winding[i] < 0) ++nholes;
  }
  if (nholes == 0) return cset;
  // Region numbers index these tables directly, so the highest one needs a slot of its own.
  const size_t nregions = static_cast<size_t>(chf.max_regions) + 1;
  std::vector<int> outline_of(nregions, -1);
  std::vector<std::vector<Hole>> holes_of(nregions);
  for (size_t i = 0; i < nconts; ++i) {
    const uint16_t reg = cset.contours[i].reg;
    if (reg >= nregions) continue;
    if (winding[i] > 0) {
      // A second outline of one region can only come from a self-overlapping simplification; the last one wins.
      outline_of[reg] = static_cast<int>(i);
    } else {
      holes_of[reg].push_back({static_cast<int>(i), 0, 0, 0});
    }
  }
  for (size_t r = 0; r < nregions; ++r) {
    // Holes of a region that has no outline are left in the set as contours of their own.
    if (holes_of[r].empty() || outline_of[r] < 0) continue;
    merge_region_holes(cset, outline_of[r], holes_of[r]);
  }
  return cset;
}

}  // namespace navbuild
