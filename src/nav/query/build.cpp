// Building the query world: per polygon its Edge crossings in ring order, its Border crossings in seam order, the
// links that start in it, then the two-way links (ladders, doorways) that end in it; the reverse lists; and the
// islands by union-find, numbered in the order of their lowest polygon.
#include "nav/query/query.h"

#include <algorithm>
#include <cmath>

#include "nav/navmesh/lookups.h"

namespace query {

namespace {

// These kinds get a second crossing from their end back to their start; other links can be used
// only from a to b.
bool two_way(navmesh::LinkKind kind) { return kind == navmesh::LinkKind::Ladder || kind == navmesh::LinkKind::Doorway; }

// The segment's ends turned so that cross(b − c, a − c) ≥ 0 in the x–z plane; a NaN turns them too.
Crossing oriented(CrossingKind kind, uint32_t to, Point a, Point b, const Point& c) {
  // Gives every crossing the same sense as seen from c, whichever way its edge was stored. With c
  // at the origin, a at x 1, z -1 and b at x 1, z 1 give -2 and are swapped.
  const float cross = (b[0] - c[0]) * (a[2] - c[2]) - (b[2] - c[2]) * (a[0] - c[0]);
  if (!(cross >= 0)) std::swap(a, b);
  return Crossing{.kind = kind, .to = to, .a = a, .b = b};
}

// Follows parents up to the root, which is its own parent, and shortens the path on the way by
// pointing entries at their grandparent.
uint32_t find(std::vector<uint32_t>& parent, uint32_t x) {
  while (parent[x] != x) {
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}

// Adds a crossing for each seam of p, cut to the stretch it shares with the other polygon. The
// binary search needs the seams sorted by a.
void border_crossings(const navmesh::NavMesh& mesh, uint32_t p, const Point& centre, std::vector<Crossing>& out) {
  auto seam = std::lower_bound(mesh.seams.begin(), mesh.seams.end(), p,
                               [](const navmesh::Seam& s, uint32_t poly) { return s.a < poly; });
  const navmesh::Poly& pp = mesh.polys[p];
  for (; seam != mesh.seams.end() && seam->a == p; ++seam) {
    if (pp.n == 0) continue;
    const uint32_t e = seam->edge % pp.n;
    const Point& p0 = mesh.verts[mesh.idx[pp.first + e]];
    const Point& p1 = mesh.verts[mesh.idx[pp.first + (e + 1) % pp.n]];
    const uint32_t m = mesh.nei[pp.first + e];
    const int axis = (m & 1) ? 0 : 2;  // odd sides run along x
    const float lo = std::min(p0[axis], p1[axis]), hi = std::max(p0[axis], p1[axis]);
    // Flipping bit 1 gives the opposite side, 0 with 2 and 1 with 3, so only the neighbour's edges
    // that face this one are compared.
    const uint32_t facing = navmesh::BORDER + ((m & 3) ^ 2);
    const navmesh::Poly& qp = mesh.polys[seam->b];
    bool found = false;
    float best_lo = 0, best_hi = 0;
    for (uint32_t k = 0; k < qp.n; ++k) {
      if (mesh.nei[qp.first + k] != facing) continue;
      const Point& q0 = mesh.verts[mesh.idx[qp.first + k]];
      const Point& q1 = mesh.verts[mesh.idx[qp.first + (k + 1) % qp.n]];
      const float olo = std::max(lo, std::min(q0[axis], q1[axis]));
      const float ohi = std::min(hi, std::max(q0[axis], q1[axis]));
      if (!(ohi > olo)) continue;
      // The other polygon may have several edges on that side; the widest overlap wins, and the
      // first one on a tie. Edges that merely touch at a point were skipped above.
      if (!found || ohi - olo > best_hi - best_lo) found = true, best_lo = olo, best_hi = ohi;
    }
    if (!found) continue;
    const float len = p1[axis] - p0[axis];
    const bool flat = std::fabs(len) < 0.000001f;
    // The overlap is turned into fractions of this polygon's own edge, so heights come from that
    // edge. The length is signed: from 10 to 6 with an overlap of 7 to 9, t0 is 0.75 and t1 is
    // 0.25.
    const float t0 = flat ? 0 : (best_lo - p0[axis]) / len;
    const float t1 = flat ? 0 : (best_hi - p0[axis]) / len;
    auto at = [&](float t) {
      return Point{p0[0] + t * (p1[0] - p0[0]), p0[1] + t * (p1[1] - p0[1]), p0[2] + t * (p1[2] - p0[2])};
    };
    out.push_back(oriented(CrossingKind::Border, seam->b, at(t0), at(t1), centre));
  }
}

}  // namespace

std::string_view name(CrossingKind kind) {
  switch (kind) {
    case CrossingKind::Edge: return "Edge";
    case CrossingKind::Border: return "Border";
    case CrossingKind::OffMesh: return "OffMesh";
  }
  return "?";
}

NavQuery build(std::shared_ptr<const navmesh::NavMesh> shared) {
  const navmesh::NavMesh& mesh = *shared;
  const auto count = static_cast<uint32_t>(mesh.polys.size());
  NavQuery q;
  std::vector<std::vector<uint32_t>> outgoing(count), incoming(count);
  for (uint32_t i = 0; i < mesh.links.size(); ++i) {
    const navmesh::Link& l = mesh.links[i];
    outgoing[l.a].push_back(i);
    if (two_way(l.kind)) incoming[l.b].push_back(i);
  }

  q.first.reserve(count + 1);
  for (uint32_t p = 0; p < count; ++p) {
    // Polygon p's crossings run from first[p] up to first[p + 1]; the entry added after the loop
    // closes the last range.
    q.first.push_back(static_cast<uint32_t>(q.crossings.size()));
    const Point centre = navmesh::poly_centre(mesh, p);
    const navmesh::Poly& pp = mesh.polys[p];
    for (uint32_t j = 0; j < pp.n; ++j) {
      const uint32_t nb = mesh.nei[pp.first + j];
      // Tile borders are left to border_crossings, as one border edge can meet several polygons.
      if (nb >= navmesh::BORDER) continue;
      const Point& v0 = mesh.verts[mesh.idx[pp.first + j]];
      const Point& v1 = mesh.verts[mesh.idx[pp.first + (j + 1) % pp.n]];
      q.crossings.push_back(oriented(CrossingKind::Edge, nb, v0, v1, centre));
    }
    border_crossings(mesh, p, centre, q.crossings);
    for (uint32_t i : outgoing[p]) {
      const navmesh::Link& l = mesh.links[i];
      q.crossings.push_back(Crossing{.kind = CrossingKind::OffMesh, .link = i, .to = l.b, .a = l.from, .b = l.to});
    }
    for (uint32_t i : incoming[p]) {
      const navmesh::Link& l = mesh.links[i];
      // The same link walked backwards: the index stays, the ends and the target swap.
      q.crossings.push_back(Crossing{.kind = CrossingKind::OffMesh, .link = i, .to = l.a, .a = l.to, .b = l.from});
    }
  }
  q.first.push_back(static_cast<uint32_t>(q.crossings.size()));

  // Reverse lists: counted by the polygon entered, then filled in source order.
  q.in_first.assign(count + 1, 0);
  // Counting one place further on lets the running sum produce start positions: 2, 0 and 1 entries
  // become 0, 2, 2, 3.
  for (const Crossing& c : q.crossings) ++q.in_first[c.to + 1];
  for (uint32_t p = 0; p < count; ++p) q.in_first[p + 1] += q.in_first[p];
  q.in_crossings.resize(q.crossings.size());
  // A separate write position per polygon, so in_first keeps its starts while the lists fill.
  std::vector<uint32_t> next(q.in_first.begin(), q.in_first.end() - 1);
  for (uint32_t s = 0; s < count; ++s) {
    for (uint32_t k = q.first[s]; k < q.first[s + 1]; ++k) q.in_crossings[next[q.crossings[k].to]++] = {s, k};
  }

  // Islands: every crossing joins its two polygons, one-way links included.
  std::vector<uint32_t> parent(count);
  for (uint32_t p = 0; p < count; ++p) parent[p] = p;
  for (uint32_t s = 0; s < count; ++s) {
    for (uint32_t k = q.first[s]; k < q.first[s + 1]; ++k) {
      const uint32_t ra = find(parent, s), rb = find(parent, q.crossings[k].to);
      // The lower root wins, so a root is the lowest polygon of its island. As direction is
      // ignored, sharing an island does not prove a path, but different islands rule one out.
      if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    }
  }
  std::vector<uint32_t> number(count, 0);
  q.island.resize(count);
  // Number 0 is reserved to mean not yet numbered, so islands count from 1 and entry 0 keeps an
  // area of 0.
  q.island_area.push_back(0);
  for (uint32_t p = 0; p < count; ++p) {
    const uint32_t root = find(parent, p);
    if (number[root] == 0) {
      number[root] = static_cast<uint32_t>(q.island_area.size());
      q.island_area.push_back(0);
    }
    q.island[p] = number[root];
    q.island_area[number[root]] += navmesh::poly_area(mesh, p);
  }
  q.mesh = std::move(shared);
  return q;
}

}  // namespace query
