// What the record's readers trust, its hash, the seams between tiles and the height grid's sampling. The seams
// are sorted by (a, edge, b), a total order, so the merged mesh does not depend on how its tiles were built.
#include "nav/navmesh/navmesh.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace navmesh {

// Checks a mesh record's indices, reduces its content to one 64-bit number, joins polygons across
// tile borders and reads heights off the terrain grid. The check stops at the first broken rule,
// and its order matters, because later steps index lists whose sizes and ranges earlier steps have
// proved. Seam building reads the border markers, rings and tile lists and replaces the seam list.
// The hash covers seams and links, so it has to be taken after both are filled to stand for the
// finished mesh.
bool check_invariants(const NavMesh& m) {
  const uint64_t npolys = m.polys.size();
  if (m.nei.size() != m.idx.size()) return false;
  for (uint32_t v : m.idx) {
    if (v >= m.verts.size()) return false;
  }
  for (uint32_t v : m.nei) {
    // Values from BORDER up are markers, not polygon indices, so the range test leaves them out.
    if (v < BORDER && v >= npolys) return false;
  }
  const uint64_t tiles = uint64_t{m.side} * m.side;
  // A mesh of no tiles may leave its tile list empty; with no polygons it can have no seams or links either.
  if (m.side == 0 && m.tile_first.empty() && m.stats.empty() && npolys == 0) {
    return m.seams.empty() && m.links.empty();
  }
  // The size test comes before back(): tiles + 1 is at least 1, so the list is not empty there.
  if (m.tile_first.size() != tiles + 1 || m.stats.size() != tiles) return false;
  if (m.tile_first.back() != npolys) return false;
  // The whole list in order first: then no entry passes the polygon count, which is its last.
  for (size_t t = 0; t + 1 < m.tile_first.size(); ++t) {
    if (m.tile_first[t] > m.tile_first[t + 1]) return false;
  }
  for (size_t t = 0; t + 1 < m.tile_first.size(); ++t) {
    for (uint64_t p = m.tile_first[t]; p < m.tile_first[t + 1]; ++p) {
      if (m.polys[p].tile != t) return false;
    }
  }
  for (const Poly& p : m.polys) {
    // Added in 64 bits, because in 32 bits a first of 0xFFFFFFFF with n = 3 would wrap to 2 and
    // pass.
    if (uint64_t{p.first} + p.n > m.idx.size()) return false;
    if (uint64_t{p.detail} + p.ndetail > m.detail.size()) return false;
  }
  for (const Seam& s : m.seams) {
    // s.a is tested first, since the last condition uses it to index the polygons.
    if (s.a >= npolys || s.b >= npolys || s.edge >= m.polys[s.a].n) return false;
  }
  for (const Link& l : m.links) {
    if (l.a >= npolys || l.b >= npolys) return false;
  }
  return true;
}

namespace {

// 64-bit FNV-1a: each byte is xored in before the multiplication. Integers are fed lowest byte
// first by shifting, so the machine's byte order has no effect.
struct Fnv {
  uint64_t h = 0xcbf29ce484222325ull;
  void byte(uint8_t b) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void wide(uint32_t v) {  // eight bytes: the value, then four zeros
    u32(v);
    u32(0);
  }
  // Hashes the bit pattern, so 0.0 and -0.0 count as different.
  void wide(float v) { wide(std::bit_cast<uint32_t>(v)); }
};

}  // namespace

// The order of the lists, the field widths and the zero padding are all part of the result.
// Changing one gives an unchanged mesh a new hash and so a new cover cache name.
uint64_t mesh_hash(const NavMesh& m) {
  Fnv f;
  for (const Point& p : m.verts) {
    for (float c : p) f.wide(c);
  }
  for (uint32_t v : m.idx) f.wide(v);
  for (uint32_t v : m.nei) f.wide(v);
  for (const Poly& p : m.polys) {
    f.u32(p.first);
    f.byte(p.n);
    f.byte(p.area);
    f.byte(p.ground ? 1 : 0);
    f.byte(0);
  }
  for (const Seam& s : m.seams) {
    f.u32(s.a);
    f.u32(s.b);
  }
  for (const Link& l : m.links) {
    f.u32(l.a);
    f.u32(l.b);
    f.byte(static_cast<uint8_t>(l.kind));
    for (int i = 0; i < 7; ++i) f.byte(0);
  }
  for (const Triangle& t : m.detail) {
    for (const Point& p : t) {
      for (float c : p) f.wide(c);
    }
  }
  return f.h;
}

namespace {

struct BorderEdge {
  uint32_t poly = 0;
  uint8_t edge = 0;
  Point p0{};
  Point p1{};
};

// The edge's height at `at` along the shared axis, linear between its ends.
float height_on(const BorderEdge& e, int axis, float at) {
  float a0 = e.p0[axis], a1 = e.p1[axis];
  // An edge with almost no extent along the axis would divide by nearly zero, so its first
  // corner's height stands for it.
  if (std::fabs(a1 - a0) < 1e-6f) return e.p0[1];
  float t = (at - a0) / (a1 - a0);
  return e.p0[1] + (e.p1[1] - e.p0[1]) * t;
}

}  // namespace

void build_seams(NavMesh& m) {
  const uint32_t side = m.side;
  const uint64_t tiles = uint64_t{side} * side;
  // Per tile and side, its border edges in polygon and edge order.
  std::vector<std::array<std::vector<BorderEdge>, 4>> border(tiles);
  for (uint64_t t = 0; t < tiles && t + 1 < m.tile_first.size(); ++t) {
    for (uint32_t p = m.tile_first[t]; p < m.tile_first[t + 1]; ++p) {
      const Poly& poly = m.polys[p];
      for (uint32_t i = 0; i < poly.n; ++i) {
        uint32_t n = m.nei[poly.first + i];
        // NO_NEIGHBOUR is itself above BORDER, so it needs its own test; the check on d then drops
        // marker values that name no side.
        if (n < BORDER || n == NO_NEIGHBOUR) continue;
        uint32_t d = n - BORDER;
        if (d > 3) continue;
        border[t][d].push_back(BorderEdge{.poly = p,
                                          .edge = static_cast<uint8_t>(i),
                                          .p0 = m.verts[m.idx[poly.first + i]],
                                          .p1 = m.verts[m.idx[poly.first + (i + 1) % poly.n]]});
      }
    }
  }
  const float half_cell = 0.5f * m.params.cell_size;
  const float step = m.params.agent_climb + m.params.cell_height;
  std::vector<Seam> seams;
  for (uint32_t tz = 0; tz < side; ++tz) {
    for (uint32_t tx = 0; tx < side; ++tx) {
      const uint64_t t = tx + uint64_t{tz} * side;
      for (uint32_t d = 0; d < 4; ++d) {
        // Signed 64-bit, so that stepping off tile 0 gives -1 and is caught below instead of
        // wrapping.
        int64_t nx = tx, nz = tz;
        if (d == 0) --nx;
        if (d == 1) ++nz;
        if (d == 2) ++nx;
        if (d == 3) --nz;
        if (nx < 0 || nz < 0 || nx >= side || nz >= side) continue;
        const uint64_t u = static_cast<uint64_t>(nx) + static_cast<uint64_t>(nz) * side;
        // The borders on −x and +x run along z, the other two along x.
        const int axis = (d == 0 || d == 2) ? 2 : 0;
        for (const BorderEdge& e : border[t][d]) {
          // d ^ 2 is the facing side: 0 pairs with 2 and 1 with 3. The tests below are symmetric
          // and both tiles are visited, so a matching pair gives a seam in each direction.
          for (const BorderEdge& f : border[u][d ^ 2]) {
            float lo = std::max(std::min(e.p0[axis], e.p1[axis]), std::min(f.p0[axis], f.p1[axis]));
            float hi = std::min(std::max(e.p0[axis], e.p1[axis]), std::max(f.p0[axis], f.p1[axis]));
            // With edges over z 0 … 4 and 3 … 6, lo is 3 and hi is 4, an overlap of 1 m. Edges
            // that only touch give 0 and disjoint ones a negative value, so both are dropped.
            if (!(hi - lo >= half_cell)) continue;
            // Both heights are linear along the overlap, so a gap within the step at its two ends
            // is within it everywhere between.
            if (std::fabs(height_on(e, axis, lo) - height_on(f, axis, lo)) <= step &&
                std::fabs(height_on(e, axis, hi) - height_on(f, axis, hi)) <= step) {
              seams.push_back(Seam{.a = e.poly, .edge = e.edge, .b = f.poly});
            }
          }
        }
      }
    }
  }
  std::sort(seams.begin(), seams.end());
  // One edge can meet two collinear border edges of the same polygon and give the same seam twice;
  // unique removes only adjacent repeats, hence the sort first.
  seams.erase(std::unique(seams.begin(), seams.end()), seams.end());
  m.seams = std::move(seams);
}

std::optional<float> sample(const HeightGrid& g, float x, float z) {
  if (g.n < 2 || g.heights.size() != g.n * g.n) return std::nullopt;
  float u = x / g.cell, v = z / g.cell;
  const float last = static_cast<float>(g.n - 1);
  // Written as a negated range so that NaN is refused before the conversion to an integer.
  if (!(u >= 0 && u <= last && v >= 0 && v <= last)) return std::nullopt;
  // A position on the far edge belongs to the last cell: with n = 5, u = 4 gives i = 3 and fu = 1,
  // so i + 1 stays in the row.
  const uint64_t i = std::min<uint64_t>(static_cast<uint64_t>(std::floor(u)), g.n - 2);
  const uint64_t j = std::min<uint64_t>(static_cast<uint64_t>(std::floor(v)), g.n - 2);
  const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
  auto at = [&](uint64_t k, uint64_t r) { return g.heights[r * g.n + k]; };
  const float h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1), h11 = at(i + 1, j + 1);
  // Cells are split into two triangles along diagonals that alternate like a chessboard. In even
  // cells the diagonal joins h00 and h11: with h00 = 0, h10 = 1, h11 = 3, fu = 0.75 and fv = 0.25
  // the height is 0.75 + 0.5 = 1.25. Both formulas agree on the diagonal, so the surface has no
  // jump.
  if ((i + j) % 2 == 0) {
    if (fu > fv) return h00 + (h10 - h00) * fu + (h11 - h10) * fv;
    return h00 + (h11 - h01) * fu + (h01 - h00) * fv;
  }
  // Odd cells are split from h10 to h01; beyond that diagonal the height is measured back from
  // h11.
  if (fu + fv < 1) return h00 + (h10 - h00) * fu + (h01 - h00) * fv;
  return h11 + (1 - fu) * (h01 - h11) + (1 - fv) * (h10 - h11);
}

}  // namespace navmesh
