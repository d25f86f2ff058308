// Meshes of squares at height 0 for the query world's tests and benchmarks: square (c, r) of side s spans x from
// s·c to s·(c + 1) and z from s·r to s·(r + 1). The squares share one 32 m tile (inner edges), or lie k × k to a
// tile (tile borders joined by seams), so each case runs over Edge and over Border crossings alike. Left-out
// squares are holes; links are added as given.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "nav/navmesh/navmesh.h"

namespace query_tests {

using Cell = std::pair<uint32_t, uint32_t>;  // column, row

struct SquareMesh {
  std::shared_ptr<const navmesh::NavMesh> mesh;
  std::map<Cell, uint32_t> poly;  // the polygon of each square
};

// How the squares lie in tiles: `per_tile` squares a tile side, or 0 for one 32 m tile holding them all.
struct SquareLayout {
  float square_m = 2;
  uint32_t per_tile = 0;
};

inline SquareMesh square_mesh(uint32_t cols, uint32_t rows, SquareLayout layout, const std::set<Cell>& holes = {},
                              std::vector<navmesh::Link> links = {}) {
  navmesh::NavMesh m;
  const uint32_t k = layout.per_tile;
  if (k > 0) {
    m.params.tile_cells = 4 * k;
    m.params.cell_size = layout.square_m / 4;
    m.side = (std::max(cols, rows) + k - 1) / k;
  } else {
    m.side = 1;  // the default parameters' one 32 m tile
  }
  auto tile_of = [&](Cell c) { return k > 0 ? (c.second / k) * m.side + c.first / k : 0; };
  // Squares in tile order, then row, then column.
  std::vector<Cell> cells;
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < cols; ++c) {
      if (!holes.count({c, r})) cells.push_back({c, r});
    }
  }
  std::stable_sort(cells.begin(), cells.end(), [&](Cell a, Cell b) { return tile_of(a) < tile_of(b); });
  SquareMesh out;
  for (uint32_t i = 0; i < cells.size(); ++i) out.poly[cells[i]] = i;
  m.tile_first.assign(uint64_t{m.side} * m.side + 1, 0);
  for (Cell c : cells) ++m.tile_first[tile_of(c) + 1];
  for (uint64_t t = 0; t + 1 < m.tile_first.size(); ++t) m.tile_first[t + 1] += m.tile_first[t];

  // Edge j of a square: 0 along its low z (toward −z), 1 along its high x (+x), 2 along its high z (+z), 3 along
  // its low x (−x). The tile-border sides are 0 −x, 1 +z, 2 +x, 3 −z.
  const int dc[4] = {0, 1, 0, -1}, dr[4] = {-1, 0, 1, 0};
  const uint32_t border_side[4] = {3, 2, 1, 0};
  const float s = layout.square_m;
  for (uint32_t i = 0; i < cells.size(); ++i) {
    const auto [c, r] = cells[i];
    const float x = s * static_cast<float>(c), z = s * static_cast<float>(r);
    const auto v = static_cast<uint32_t>(m.verts.size());
    m.verts.insert(m.verts.end(), {{x, 0, z}, {x + s, 0, z}, {x + s, 0, z + s}, {x, 0, z + s}});
    m.polys.push_back(navmesh::Poly{.first = static_cast<uint32_t>(m.idx.size()), .n = 4, .ground = true,
                                    .tile = tile_of(cells[i])});
    for (uint32_t j = 0; j < 4; ++j) {
      m.idx.push_back(v + j);
      const Cell nb{c + dc[j], r + dr[j]};  // wraps past 0 to a cell that is never there
      const auto found = out.poly.find(nb);
      if (found == out.poly.end()) {
        m.nei.push_back(navmesh::NO_NEIGHBOUR);
      } else if (tile_of(nb) != tile_of(cells[i])) {
        m.nei.push_back(navmesh::BORDER + border_side[j]);
        m.seams.push_back(navmesh::Seam{.a = i, .edge = static_cast<uint8_t>(j), .b = found->second});
      } else {
        m.nei.push_back(found->second);
      }
    }
  }
  std::sort(m.seams.begin(), m.seams.end());
  m.links = std::move(links);
  m.stats.assign(uint64_t{m.side} * m.side, {});
  out.mesh = std::make_shared<const navmesh::NavMesh>(std::move(m));
  return out;
}

// 2 m squares: all in one 32 m tile, or (tiled) each in a 2 m tile of its own.
inline SquareMesh square_mesh(uint32_t cols, uint32_t rows, bool tiled, const std::set<Cell>& holes = {},
                              std::vector<navmesh::Link> links = {}) {
  return square_mesh(cols, rows, SquareLayout{.square_m = 2, .per_tile = tiled ? 1u : 0u}, holes, std::move(links));
}

}  // namespace query_tests
