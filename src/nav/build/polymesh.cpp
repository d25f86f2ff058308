// Stage 11: convex polygons from the contours. Each contour is cut into triangles by ear clipping, the triangles
// are merged greedily along their longest shared edges while the result stays convex and within nvp vertices,
// vertices marked as lying on the tile border are removed and their holes filled again, and last the neighbour
// of every edge is found. Every index fits 16 bits, or the stage fails.
#include "nav/build/navbuild.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "nav/build/navbuild_internal.h"

namespace navbuild {

namespace {

// Turns traced outlines into a compact indexed mesh that later code can walk from polygon to
// polygon. For each contour, triangulate yields corner positions within the outline, add_vertex
// welds the outline points into mesh vertices shared by all contours, and merge_polys joins the
// triangles before they are appended to the mesh. Border vertices are then removed one at a time
// by the pair can_remove_vertex and remove_vertex, which renumber polygons and vertices, so
// build_adjacency may run only after them. The arrays are sized up front for the worst case and
// trimmed at the end.
constexpr int32_t INDEX_MASK = 0x0FFFFFFF;
// Shares an int with the outline index, so an index must go through INDEX_MASK before it is used
// to find a vertex.
constexpr uint32_t EAR_BIT = 0x80000000u;

const int32_t* at(const int32_t* verts, const int32_t* indices, int i) {
  return &verts[(indices[i] & INDEX_MASK) * 4];
}

// Tests the segment i-j against every outline edge that touches neither end. Edges are skipped by
// position in the outline and also by equal x and z, because an outline can pass through the same
// point twice. The strict test rejects a mere touch; the loose one rejects only a crossing inside
// both segments.
bool diagonalie(int i, int j, int n, const int32_t* verts, const int32_t* indices, bool loose) {
  const int32_t* d0 = at(verts, indices, i);
  const int32_t* d1 = at(verts, indices, j);
  for (int k = 0; k < n; ++k) {
    const int k1 = next_index(k, n);
    if (k == i || k1 == i || k == j || k1 == j) continue;
    const int32_t* p0 = at(verts, indices, k);
    const int32_t* p1 = at(verts, indices, k1);
    if (vequal(d0, p0) || vequal(d1, p0) || vequal(d0, p1) || vequal(d1, p1)) continue;
    if (loose ? intersect_prop(d0, d1, p0, p1) : intersect(d0, d1, p0, p1)) return false;
  }
  return true;
}

// Looks only at the corner at i and tells whether the segment to j starts out into the polygon's
// interior. At a convex corner j must lie between the two outline edges; at a reflex corner it is
// easier to test for the outer wedge and negate. The loose form also accepts a segment running
// along an edge.
bool in_cone(int i, int j, int n, const int32_t* verts, const int32_t* indices, bool loose) {
  const int32_t* pi = at(verts, indices, i);
  const int32_t* pj = at(verts, indices, j);
  const int32_t* pi1 = at(verts, indices, next_index(i, n));
  const int32_t* pin1 = at(verts, indices, prev_index(i, n));
  if (left_on(pin1, pi, pi1)) {
    return loose ? (left_on(pi, pj, pin1) && left_on(pj, pi, pi1)) : (left(pi, pj, pin1) && left(pj, pi, pi1));
  }
  return !(left_on(pi, pj, pi1) && left_on(pj, pi, pin1));
}

// Both halves are needed: a segment can cross no edge and yet run outside the outline, and one
// that starts inwards can still cross an edge further on. The corner test comes first since it
// takes constant time, while the other walks the outline.
bool diagonal(int i, int j, int n, const int32_t* verts, const int32_t* indices, bool loose = false) {
  return in_cone(i, j, n, verts, indices, loose) && diagonalie(i, j, n, verts, indices, loose);
}

// Ear clipping, shortest ear first. Returns the triangle count, negative when the outline was too tangled to
// finish (the triangles found so far stay).
int triangulate(int n, const int32_t* verts, int32_t* indices, int32_t* tris) {
  // Needs n of at least 3, room in tris for n - 2 triangles, and indices that it may overwrite. An
  // outline of 5 vertices gives two cuts and the closing triangle, 3 in all.
  int ntris = 0;
  int32_t* dst = tris;
  auto mark = [&](int i, bool ear) {
    indices[i] = ear ? static_cast<int32_t>(static_cast<uint32_t>(indices[i]) | EAR_BIT) : (indices[i] & INDEX_MASK);
  };
  auto is_ear = [&](int i) { return (static_cast<uint32_t>(indices[i]) & EAR_BIT) != 0; };
  auto length_sq = [&](int a, int b) {
    const int32_t* pa = at(verts, indices, a);
    const int32_t* pb = at(verts, indices, b);
    return (pb[0] - pa[0]) * (pb[0] - pa[0]) + (pb[2] - pa[2]) * (pb[2] - pa[2]);
  };
  // The mark sits on the middle vertex i1, the one that would be cut off, and not on i, where the
  // diagonal starts.
  for (int i = 0; i < n; ++i) {
    const int i1 = next_index(i, n);
    const int i2 = next_index(i1, n);
    if (diagonal(i, i2, n, verts, indices)) mark(i1, true);
  }
  // Each turn cuts one vertex, so the loop ends after at most n - 3 turns.
  while (n > 3) {
    int min_len = -1;
    int mini = -1;
    for (int i = 0; i < n; ++i) {
      const int i1 = next_index(i, n);
      if (!is_ear(i1)) continue;
      const int len = length_sq(i, next_index(i1, n));
      if (min_len < 0 || len < min_len) {
        min_len = len;
        mini = i;
      }
    }
    if (mini == -1) {
      // Overlapping segments from simplification can leave no proper ear; a looser test usually finds one.
      min_len = -1;
      for (int i = 0; i < n; ++i) {
        const int i1 = next_index(i, n);
        const int i2 = next_index(i1, n);
        if (!diagonal(i, i2, n, verts, indices, true)) continue;
        // Measured to the vertex after the ear's far end, as the method does; it only orders the candidates.
        const int len = length_sq(i, next_index(i2, n));
        if (min_len < 0 || len < min_len) {
          min_len = len;
          mini = i;
        }
      }
      // With no triangle cut yet this is 0 and not negative, so callers must take 0 as a failure
      // with nothing to keep.
      if (mini == -1) return -ntris;
    }
    int i = mini;
    int i1 = next_index(i, n);
    const int i2 = next_index(i1, n);
    *dst++ = indices[i] & INDEX_MASK;
    *dst++ = indices[i1] & INDEX_MASK;
    *dst++ = indices[i2] & INDEX_MASK;
    ++ntris;
    --n;
    // Closes the gap left by the cut vertex; ear marks move along with their indices.
    for (int k = i1; k < n; ++k) indices[k] = indices[k + 1];
    // Positions are found afresh because the cut may have been at the seam. With 5 vertices and
    // mini 3, i1 is 4 and no index moves; n is now 4, so i1 wraps to 0 and i becomes 3.
    if (i1 >= n) i1 = 0;
    i = prev_index(i1, n);
    // Only the two vertices beside the cut have a new neighbour, so only they are tested again;
    // the others keep their marks.
    mark(i, diagonal(prev_index(i, n), i1, n, verts, indices));
    mark(i1, diagonal(i, next_index(i1, n), n, verts, indices));
  }
  *dst++ = indices[0] & INDEX_MASK;
  *dst++ = indices[1] & INDEX_MASK;
  *dst++ = indices[2] & INDEX_MASK;
  ++ntris;
  return ntris;
}

constexpr int VERTEX_BUCKET_COUNT = 1 << 12;

// Leaves y out on purpose: points that differ slightly in height must land in the same bucket for
// add_vertex to weld them. The mask replaces a modulo and needs a bucket count that is a power of
// two.
int vertex_hash(int x, int z) {
  const uint32_t h1 = 0x8da6b343u;
  const uint32_t h3 = 0xcb1ab31fu;
  const uint32_t n = h1 * static_cast<uint32_t>(x) + h3 * static_cast<uint32_t>(z);
  return static_cast<int>(n & (VERTEX_BUCKET_COUNT - 1));
}

// The vertex at x, z within two cells of y, or a new one.
uint16_t add_vertex(int x, int y, int z, PolyMesh& mesh, std::vector<int>& first, std::vector<int>& next) {
  const int bucket = vertex_hash(x, z);
  // The chain runs from the newest vertex to the oldest, and the first match wins. With heights 10
  // and 14 stored at one x, z, a point at 12 is within two of both and gets the vertex at 14,
  // which was added later. The stored height does not change.
  for (int i = first[bucket]; i != -1; i = next[i]) {
    const uint16_t* v = &mesh.verts[i * 3];
    if (v[0] == x && std::abs(static_cast<int>(v[1]) - y) <= 2 && v[2] == z) return static_cast<uint16_t>(i);
  }
  const int i = mesh.nverts++;
  mesh.verts[i * 3] = static_cast<uint16_t>(x);
  mesh.verts[i * 3 + 1] = static_cast<uint16_t>(y);
  mesh.verts[i * 3 + 2] = static_cast<uint16_t>(z);
  next[i] = first[bucket];
  first[bucket] = i;
  return static_cast<uint16_t>(i);
}

// Corners fill the slots from the front, so the first null slot gives the count; a full polygon
// has none.
int count_poly_verts(const uint16_t* p, int nvp) {
  for (int i = 0; i < nvp; ++i) {
    if (p[i] == MESH_NULL_IDX) return i;
  }
  return nvp;
}

// The strict turn test of left() for 16-bit mesh vertices, widened to int so that the differences
// can be negative. Three points in line do not pass.
bool uleft(const uint16_t* a, const uint16_t* b, const uint16_t* c) {
  return (static_cast<int>(b[0]) - a[0]) * (static_cast<int>(c[2]) - a[2]) -
             (static_cast<int>(c[0]) - a[0]) * (static_cast<int>(b[2]) - a[2]) <
         0;
}

// The squared length of the edge pa and pb share when merging them keeps a convex polygon of at most nvp
// vertices, else -1.
int merge_value(const uint16_t* pa, const uint16_t* pb, const std::vector<uint16_t>& verts, int& ea, int& eb,
                int nvp) {
  const int na = count_poly_verts(pa, nvp);
  const int nb = count_poly_verts(pb, nvp);
  // The two ends of the shared edge are counted in both polygons. With nvp 6, two quads give 4 + 4
  // - 2 = 6 and fit, while a quad and a pentagon give 7 and do not.
  if (na + nb - 2 > nvp) return -1;
  ea = -1;
  eb = -1;
  for (int i = 0; i < na; ++i) {
    uint16_t va0 = pa[i];
    uint16_t va1 = pa[(i + 1) % na];
    if (va0 > va1) std::swap(va0, va1);
    for (int j = 0; j < nb; ++j) {
      uint16_t vb0 = pb[j];
      uint16_t vb1 = pb[(j + 1) % nb];
      if (vb0 > vb1) std::swap(vb0, vb1);
      // The ends were sorted, so the edge matches whichever way each polygon runs along it. The
      // break leaves only the inner loop, so with several shared edges the last one in pa is used.
      if (va0 == vb0 && va1 == vb1) {
        ea = i;
        eb = j;
        break;
      }
    }
  }
  if (ea == -1 || eb == -1) return -1;
  auto v = [&](uint16_t k) { return &verts[k * 3]; };
  // Merging makes new corners only at the two ends of the shared edge, so only these are checked
  // for convexity. Neighbours run along the edge in opposite directions: pa[ea] is pb[eb + 1], and
  // the corner after it comes from pb[eb + 2].
  if (!uleft(v(pa[(ea + na - 1) % na]), v(pa[ea]), v(pb[(eb + 2) % nb]))) return -1;
  if (!uleft(v(pb[(eb + nb - 1) % nb]), v(pb[eb]), v(pa[(ea + 2) % na]))) return -1;
  const int dx = static_cast<int>(verts[pa[ea] * 3]) - verts[pa[(ea + 1) % na] * 3];
  const int dz = static_cast<int>(verts[pa[ea] * 3 + 2]) - verts[pa[(ea + 1) % na] * 3 + 2];
  return dx * dx + dz * dz;
}

// Joins both outlines with the shared edge left out, each starting at the far end of that edge.
// For pa 0 1 2 and pb 2 1 3 with ea 1 and eb 0, it takes 2 0 and then 1 3, giving 2 0 1 3. Needs
// the size check of merge_value, as tmp holds only nvp slots. The result goes through tmp because
// pa is still being read.
void merge_poly_verts(uint16_t* pa, const uint16_t* pb, int ea, int eb, uint16_t* tmp, int nvp) {
  const int na = count_poly_verts(pa, nvp);
  const int nb = count_poly_verts(pb, nvp);
  std::fill(tmp, tmp + nvp, MESH_NULL_IDX);
  int n = 0;
  for (int i = 0; i < na - 1; ++i) tmp[n++] = pa[(ea + 1 + i) % na];
  for (int i = 0; i < nb - 1; ++i) tmp[n++] = pb[(eb + 1 + i) % nb];
  std::copy(tmp, tmp + nvp, pa);
}

// Merges the polygons (nvp slots each) pairwise, best pair first, while any pair can merge. regs and areas, when
// given, follow their polygons; a merge of two regions gives MULTIPLE_REGS.
void merge_polys(std::vector<uint16_t>& polys, int& npolys, int nvp, const std::vector<uint16_t>& verts,
                 std::vector<uint16_t>* regs, std::vector<uint8_t>* areas) {
  std::vector<uint16_t> tmp(static_cast<size_t>(nvp));
  for (;;) {
    // Starting at 0 rejects both the -1 of merge_value and edges of zero length. Only a greater
    // value replaces the best, so ties go to the first pair found.
    int best_value = 0;
    int best_pa = 0, best_pb = 0, best_ea = 0, best_eb = 0;
    for (int j = 0; j < npolys - 1; ++j) {
      for (int k = j + 1; k < npolys; ++k) {
        int ea = 0, eb = 0;
        const int v = merge_value(&polys[j * nvp], &polys[k * nvp], verts, ea, eb, nvp);
        if (v > best_value) {
          best_value = v;
          best_pa = j;
          best_pb = k;
          best_ea = ea;
          best_eb = eb;
        }
      }
    }
    if (best_value <= 0) break;
    merge_poly_verts(&polys[best_pa * nvp], &polys[best_pb * nvp], best_ea, best_eb, tmp.data(), nvp);
    if (regs && (*regs)[best_pa] != (*regs)[best_pb]) (*regs)[best_pa] = MULTIPLE_REGS;
    // The last polygon fills the slot freed by best_pb. As best_pa is always below best_pb, the
    // merged polygon is never the one moved.
    if (best_pb != npolys - 1) {
      std::copy_n(&polys[(npolys - 1) * nvp], nvp, &polys[best_pb * nvp]);
    }
    if (regs) (*regs)[best_pb] = (*regs)[npolys - 1];
    if (areas) (*areas)[best_pb] = (*areas)[npolys - 1];
    --npolys;
  }
}

// Writes each triangle whose three corners differ as a polygon of three corners (nvp slots each, through `map`
// from triangle corners to mesh vertices); returns, per polygon, the triangle it came from.
template <typename Map>
std::vector<int> polys_from_triangles(const int32_t* tris, int ntris, const Map& map, uint16_t* polys, int nvp) {
  std::vector<int> from;
  for (int j = 0; j < ntris; ++j) {
    const int32_t* t = &tris[j * 3];
    if (t[0] == t[1] || t[0] == t[2] || t[1] == t[2]) continue;
    // Rows are packed, so a skipped triangle leaves no gap; the returned list leads back to the
    // triangle's own row. Only three slots are written, so polys must come in filled with
    // MESH_NULL_IDX.
    uint16_t* p = &polys[from.size() * nvp];
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint16_t>(map[t[k]]);
    from.push_back(j);
  }
  return from;
}

bool can_remove_vertex(const PolyMesh& mesh, int rem) {
  const int nvp = mesh.nvp;
  int touched = 0;
  int remaining_edges = 0;
  for (int i = 0; i < mesh.npolys; ++i) {
    const uint16_t* p = &mesh.polys[i * nvp * 2];
    const int nv = count_poly_verts(p, nvp);
    int removed = 0;
    for (int j = 0; j < nv; ++j) {
      if (p[j] == rem) {
        ++touched;
        ++removed;
      }
    }
    // A polygon that has the vertex once loses two edges and keeps nv - 2. Two triangles leave 1 +
    // 1 = 2 edges, too few, while two quads leave 4.
    if (removed) remaining_edges += nv - (removed + 1);
  }
  // A vertex at the tip of a lone triangle cannot go: too few edges would be left for a polygon.
  if (remaining_edges <= 2) return false;
  // The edges at the vertex, with how many polygons share each. More than two open ones means two polygons that
  // do not touch share the vertex.
  struct Edge {
    int a;
    int b;
    int shared;
  };
  std::vector<Edge> edges;
  edges.reserve(static_cast<size_t>(touched) * 2);
  for (int i = 0; i < mesh.npolys; ++i) {
    const uint16_t* p = &mesh.polys[i * nvp * 2];
    const int nv = count_poly_verts(p, nvp);
    for (int j = 0, k = nv - 1; j < nv; k = j++) {
      if (p[j] != rem && p[k] != rem) continue;
      int a = p[j];
      int b = p[k];
      // Puts the removed vertex in a, so that comparing b alone identifies the edge.
      if (b == rem) std::swap(a, b);
      bool exists = false;
      for (Edge& e : edges) {
        if (e.b == b) {
          ++e.shared;
          exists = true;
        }
      }
      if (!exists) edges.push_back({a, b, 1});
    }
  }
  // A vertex surrounded by polygons has no open edge and one on the rim of a single fan has two.
  // Two fans that meet only at this vertex have four, and their removal would not leave one single
  // hole.
  int open = 0;
  for (const Edge& e : edges) {
    if (e.shared < 2) ++open;
  }
  return open <= 2;
}

// Cuts the vertex out and fills the hole with new polygons. Expects can_remove_vertex to have
// agreed and the adjacency not to be built yet, as polygons move and vertex numbers above rem drop
// by one. max_tris is the number of polygon rows the mesh arrays hold.
tl::expected<void, Error> remove_vertex(PolyMesh& mesh, int rem, int max_tris) {
  const int nvp = mesh.nvp;
  struct Edge {
    int a, b, reg, area;
  };
  std::vector<Edge> edges;
  // Polygons at the vertex go; their edges away from it outline the hole.
  for (int i = 0; i < mesh.npolys; ++i) {
    uint16_t* p = &mesh.polys[i * nvp * 2];
    const int nv = count_poly_verts(p, nvp);
    bool has_rem = false;
    for (int j = 0; j < nv; ++j) has_rem = has_rem || p[j] == rem;
    if (!has_rem) continue;
    for (int j = 0, k = nv - 1; j < nv; k = j++) {
      // Edges keep the direction of their polygon, from p[k] to p[j], which is what lets them be
      // chained end to start below.
      if (p[j] != rem && p[k] != rem) edges.push_back({p[k], p[j], mesh.regs[i], mesh.areas[i]});
    }
    const uint16_t* last = &mesh.polys[(mesh.npolys - 1) * nvp * 2];
    // The last polygon takes the freed row, and stepping i back makes the loop examine it too,
    // since it may also hold the vertex.
    if (p != last) std::copy_n(last, nvp * 2, p);
    std::fill(p + nvp, p + nvp * 2, MESH_NULL_IDX);
    mesh.regs[i] = mesh.regs[mesh.npolys - 1];
    mesh.areas[i] = mesh.areas[mesh.npolys - 1];
    --mesh.npolys;
    --i;
  }
  for (int i = rem; i < mesh.nverts - 1; ++i) {
    for (int k = 0; k < 3; ++k) mesh.verts[i * 3 + k] = mesh.verts[(i + 1) * 3 + k];
  }
  --mesh.nverts;
  // No remaining polygon uses rem, so lowering the larger indices is enough. The saved edges need
  // the same shift, or the hole would be built from the wrong vertices.
  for (int i = 0; i < mesh.npolys; ++i) {
    uint16_t* p = &mesh.polys[i * nvp * 2];
    const int nv = count_poly_verts(p, nvp);
    for (int j = 0; j < nv; ++j) {
      if (p[j] > rem) --p[j];
    }
  }
  for (Edge& e : edges) {
    if (e.a > rem) --e.a;
    if (e.b > rem) --e.b;
  }
  if (edges.empty()) return {};

  // Chains the edges into the hole's outline, growing it at either end.
  std::vector<int> hole{edges[0].a};
  std::vector<int> hreg{edges[0].reg};
  std::vector<int> harea{edges[0].area};
  while (!edges.empty()) {
    bool match = false;
    for (size_t i = 0; i < edges.size(); ++i) {
      const Edge e = edges[i];
      bool add = false;
      if (hole.front() == e.b) {
        hole.insert(hole.begin(), e.a);
        hreg.insert(hreg.begin(), e.reg);
        harea.insert(harea.begin(), e.area);
        add = true;
      } else if (hole.back() == e.a) {
        hole.push_back(e.b);
        hreg.push_back(e.reg);
        harea.push_back(e.area);
        add = true;
      }
      if (add) {
        edges[i] = edges.back();
        edges.pop_back();
        match = true;
        // At i = 0 this wraps around and the loop's increment brings it back to 0, which is well
        // defined for size_t. The edge moved into this place gets its turn that way.
        --i;
      }
    }
    // A pass that attaches nothing would repeat forever, so leftover edges end the chaining.
    if (!match) break;
  }
  const int nhole = static_cast<int>(hole.size());
  if (nhole < 3) return {};
  // Copies the hole into the layout triangulate reads, four ints per point, with outline positions
  // as indices. The hole list later maps those positions back to mesh vertices.
  std::vector<int32_t> tverts(static_cast<size_t>(nhole) * 4);
  std::vector<int32_t> thole(static_cast<size_t>(nhole));
  std::vector<int32_t> tris(static_cast<size_t>(nhole) * 3);
  for (int i = 0; i < nhole; ++i) {
    for (int k = 0; k < 3; ++k) tverts[i * 4 + k] = mesh.verts[hole[i] * 3 + k];
    tverts[i * 4 + 3] = 0;
    thole[i] = i;
  }
  int ntris = triangulate(nhole, tverts.data(), thole.data(), tris.data());
  if (ntris < 0) ntris = -ntris;

  std::vector<uint16_t> polys(static_cast<size_t>(ntris + 1) * nvp, MESH_NULL_IDX);
  std::vector<uint16_t> pregs(static_cast<size_t>(ntris));
  std::vector<uint8_t> pareas(static_cast<size_t>(ntris));
  const std::vector<int> from = polys_from_triangles(tris.data(), ntris, hole, polys.data(), nvp);
  int npolys = static_cast<int>(from.size());
  for (int k = 0; k < npolys; ++k) {
    const int32_t* t = &tris[from[k] * 3];
    // A triangle whose corners come from different regions belongs to none of them alone. The area
    // is simply that of its first corner.
    pregs[k] = (hreg[t[0]] != hreg[t[1]] || hreg[t[1]] != hreg[t[2]]) ? MULTIPLE_REGS : static_cast<uint16_t>(hreg[t[0]]);
    pareas[k] = static_cast<uint8_t>(harea[t[0]]);
  }
  if (npolys == 0) return {};
  if (nvp > 3) merge_polys(polys, npolys, nvp, mesh.verts, &pregs, &pareas);
  for (int i = 0; i < npolys; ++i) {
    // The mesh arrays have max_tris rows, so nothing may be written beyond them.
    if (mesh.npolys >= max_tris) break;
    uint16_t* p = &mesh.polys[mesh.npolys * nvp * 2];
    std::fill(p, p + nvp * 2, MESH_NULL_IDX);
    std::copy_n(&polys[i * nvp], nvp, p);
    mesh.regs[mesh.npolys] = pregs[i];
    mesh.areas[mesh.npolys] = pareas[i];
    ++mesh.npolys;
  }
  return {};
}

// Finds neighbours in two passes, relying on adjacent polygons running along their common edge in
// opposite directions. The first pass records edges that go from a lower to a higher vertex,
// chained by the lower one; the second looks up those that go down. If polygon 0 has 4 to 7 and
// polygon 1 has 7 to 4, the entry under vertex 4 receives both.
void build_adjacency(PolyMesh& mesh) {
  const int nvp = mesh.nvp;
  struct Edge {
    uint16_t vert[2];
    uint16_t poly_edge[2];
    uint16_t poly[2];
  };
  const int max_edges = mesh.npolys * nvp;
  std::vector<int> first(static_cast<size_t>(mesh.nverts), -1);
  std::vector<int> next(static_cast<size_t>(max_edges), -1);
  std::vector<Edge> edges;
  edges.reserve(static_cast<size_t>(max_edges));
  for (int i = 0; i < mesh.npolys; ++i) {
    const uint16_t* t = &mesh.polys[i * nvp * 2];
    for (int j = 0; j < nvp; ++j) {
      if (t[j] == MESH_NULL_IDX) break;
      const uint16_t v0 = t[j];
      const uint16_t v1 = (j + 1 >= nvp || t[j + 1] == MESH_NULL_IDX) ? t[0] : t[j + 1];
      if (v0 < v1) {
        const int e = static_cast<int>(edges.size());
        // Holding the same polygon twice means that no partner has been found yet.
        edges.push_back({{v0, v1}, {static_cast<uint16_t>(j), 0}, {static_cast<uint16_t>(i), static_cast<uint16_t>(i)}});
        next[e] = first[v0];
        first[v0] = e;
      }
    }
  }
  for (int i = 0; i < mesh.npolys; ++i) {
    const uint16_t* t = &mesh.polys[i * nvp * 2];
    for (int j = 0; j < nvp; ++j) {
      if (t[j] == MESH_NULL_IDX) break;
      const uint16_t v0 = t[j];
      const uint16_t v1 = (j + 1 >= nvp || t[j + 1] == MESH_NULL_IDX) ? t[0] : t[j + 1];
      if (v0 <= v1) continue;
      for (int e = first[v1]; e != -1; e = next[e]) {
        Edge& edge = edges[e];
        // Only an entry still without a partner is taken, so a further polygon on the same edge
        // cannot replace the first match.
        if (edge.vert[1] == v0 && edge.poly[0] == edge.poly[1]) {
          edge.poly[1] = static_cast<uint16_t>(i);
          edge.poly_edge[1] = static_cast<uint16_t>(j);
          break;
        }
      }
    }
  }
  for (const Edge& e : edges) {
    if (e.poly[0] == e.poly[1]) continue;
    // The second half of a polygon's row holds neighbours, slot nvp + j belonging to the edge that
    // starts at corner j. Edges without a partner keep MESH_NULL_IDX there.
    mesh.polys[e.poly[0] * nvp * 2 + nvp + e.poly_edge[0]] = e.poly[1];
    mesh.polys[e.poly[1] * nvp * 2 + nvp + e.poly_edge[1]] = e.poly[0];
  }
}

}  // namespace

tl::expected<PolyMesh, Error> build_poly_mesh(const ContourSet& cset, int nvp) {
  auto fail = [](std::string detail) { return tl::unexpected(Error{"a polygon mesh", std::move(detail)}); };
  if (nvp < 3 || nvp > MAX_VERTS_PER_POLY) return fail(fmt::format("{} vertices per polygon", nvp));
  PolyMesh mesh;
  mesh.bmin = cset.bmin;
  mesh.bmax = cset.bmax;
  mesh.cs = cset.cs;
  mesh.ch = cset.ch;
  mesh.border_size = cset.border_size;
  mesh.max_edge_error = cset.max_error;
  mesh.nvp = nvp;

  // Worst-case sizes: no vertex welded and no triangle merged. Contours of 4 and 6 vertices need
  // room for 10 vertices and 2 + 4 = 6 triangles.
  size_t max_vertices = 0;
  size_t max_tris = 0;
  size_t max_verts_per_cont = 0;
  for (const Contour& c : cset.contours) {
    const size_t n = c.verts.size() / 4;
    if (n < 3) continue;
    max_vertices += n;
    max_tris += n - 2;
    max_verts_per_cont = std::max(max_verts_per_cont, n);
  }
  if (max_vertices >= 0xFFFE) return fail(fmt::format("{} vertices, too many for 16-bit indices", max_vertices));
  // Must come before add_vertex, which narrows coordinates to 16 bits without checking them.
  for (const Contour& c : cset.contours) {
    for (size_t k = 0; k + 3 < c.verts.size(); k += 4) {
      if (c.verts[k] < 0 || c.verts[k] > 0xFFFF || c.verts[k + 1] < 0 || c.verts[k + 1] > 0xFFFF ||
          c.verts[k + 2] < 0 || c.verts[k + 2] > 0xFFFF) {
        return fail("a contour vertex outside the 16-bit grid");
      }
    }
  }

  std::vector<uint8_t> vflags(max_vertices, 0);
  mesh.verts.assign(max_vertices * 3, 0);
  mesh.polys.assign(max_tris * nvp * 2, MESH_NULL_IDX);
  mesh.regs.assign(max_tris, 0);
  mesh.areas.assign(max_tris, 0);
  std::vector<int> next_vert(max_vertices, 0);
  std::vector<int> first_vert(VERTEX_BUCKET_COUNT, -1);
  std::vector<int32_t> indices(max_verts_per_cont);
  std::vector<int32_t> tris(max_verts_per_cont * 3);
  std::vector<uint16_t> polys(max_verts_per_cont * nvp);

  for (const Contour& cont : cset.contours) {
    const int n = static_cast<int>(cont.verts.size() / 4);
    if (n < 3) continue;
    for (int j = 0; j < n; ++j) indices[j] = j;
    int ntris = triangulate(n, cont.verts.data(), indices.data(), tris.data());
    // A tangled outline keeps the triangles found before it tangled.
    if (ntris <= 0) ntris = -ntris;
    for (int j = 0; j < n; ++j) {
      const int32_t* v = &cont.verts[j * 4];
      // From here indices changes its meaning: triangulate used it as the shrinking outline, and
      // now it maps each outline position to its mesh vertex. tris still holds positions, so the
      // mapping happens in polys_from_triangles.
      indices[j] = add_vertex(v[0], v[1], v[2], mesh, first_vert, next_vert);
      // A vertex welded from several outline points counts as a border vertex if any of them is
      // marked.
      if (v[3] & BORDER_VERTEX) vflags[indices[j]] = 1;
    }
    std::fill(polys.begin(), polys.end(), MESH_NULL_IDX);
    int npolys = static_cast<int>(polys_from_triangles(tris.data(), ntris, indices, polys.data(), nvp).size());
    if (npolys == 0) continue;
    // All polygons here come from one contour with one region and area, so there is nothing to
    // track through the merges.
    if (nvp > 3) merge_polys(polys, npolys, nvp, mesh.verts, nullptr, nullptr);
    for (int j = 0; j < npolys; ++j) {
      if (static_cast<size_t>(mesh.npolys) >= max_tris) {
        return fail(fmt::format("more than {} polygons", max_tris));
      }
      uint16_t* p = &mesh.polys[mesh.npolys * nvp * 2];
      std::copy_n(&polys[j * nvp], nvp, p);
      mesh.regs[mesh.npolys] = cont.reg;
      mesh.areas[mesh.npolys] = cont.area;
      ++mesh.npolys;
    }
  }

  // Vertices on the tile border that only straighten an edge go, where that leaves proper polygons.
  for (int i = 0; i < mesh.nverts; ++i) {
    if (!vflags[i]) continue;
    if (!can_remove_vertex(mesh, i)) continue;
    if (auto removed = remove_vertex(mesh, i, static_cast<int>(max_tris)); !removed) return tl::unexpected(removed.error());
    // The flags shift down as the vertices did, and i steps back because the next vertex now has
    // this number.
    for (int j = i; j < mesh.nverts; ++j) vflags[j] = vflags[j + 1];
    --i;
  }

  build_adjacency(mesh);

  // Open edges along the tile's sides lead to the neighbouring tile.
  if (mesh.border_size > 0) {
    const int w = cset.width;
    const int h = cset.height;
    for (int i = 0; i < mesh.npolys; ++i) {
      uint16_t* p = &mesh.polys[i * 2 * nvp];
      for (int j = 0; j < nvp; ++j) {
        if (p[j] == MESH_NULL_IDX) break;
        if (p[nvp + j] != MESH_NULL_IDX) continue;
        int nj = j + 1;
        if (nj >= nvp || p[nj] == MESH_NULL_IDX) nj = 0;
        const uint16_t* va = &mesh.verts[p[j] * 3];
        const uint16_t* vb = &mesh.verts[p[nj] * 3];
        if (va[0] == 0 && vb[0] == 0) {
          // The high bit marks a side of the tile instead of a polygon, and the low bits say
          // which: 0 for x = 0, 1 for z = h, 2 for x = w, 3 for z = 0. Both ends must lie on the
          // same side, and edges that have a neighbour were skipped above.
          p[nvp + j] = 0x8000 | 0;
        } else if (va[2] == h && vb[2] == h) {
          p[nvp + j] = 0x8000 | 1;
        } else if (va[0] == w && vb[0] == w) {
          p[nvp + j] = 0x8000 | 2;
        } else if (va[2] == 0 && vb[2] == 0) {
          p[nvp + j] = 0x8000 | 3;
        }
      }
    }
  }
  // Trims the worst-case arrays to what is in use; welding, merging and removal all leave unused
  // rows at the end.
  mesh.verts.resize(static_cast<size_t>(mesh.nverts) * 3);
  mesh.polys.resize(static_cast<size_t>(mesh.npolys) * nvp * 2);
  mesh.regs.resize(static_cast<size_t>(mesh.npolys));
  mesh.areas.resize(static_cast<size_t>(mesh.npolys));
  mesh.flags.assign(static_cast<size_t>(mesh.npolys), 0);
  return mesh;
}

}  // namespace navbuild
