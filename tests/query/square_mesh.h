// Meshes of 2 m squares at height 0 written by hand for the query world's tests: square (c, r) spans x from 2c to
// 2c + 2 and z from 2r to 2r + 2. Either all squares share one 32 m tile (inner edges) or every square is its own
// 2 m tile (tile borders joined by seams), so each case runs over Edge and over Border crossings alike. Left-out
// squares are holes; links are added as given.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "sim/navmesh/navmesh.h"

namespace query_tests {

using Cell = std::pair<uint32_t, uint32_t>;  // column, row

struct SquareMesh {
  std::shared_ptr<const navmesh::NavMesh> mesh;
  std::map<Cell, uint32_t> poly;  // the polygon of each square
};

inline SquareMesh square_mesh(uint32_t cols, uint32_t rows, bool tiled, const std::set<Cell>& holes = {},
                              std::vector<navmesh::Link> links = {}) {
  navmesh::NavMesh m;
  if (tiled) {
    m.params.cell_size = 0.5f;
    m.params.tile_cells = 4;  // 2 m tiles
    m.side = std::max(cols, rows);
  } else {
    m.side = 1;  // one 32 m tile
  }
  auto tile_of = [&](Cell c) { return tiled ? c.second * m.side + c.first : 0; };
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

  // Edge j of a square: 0 along z = 2r (toward −z), 1 along x = 2c + 2 (+x), 2 along z = 2r + 2 (+z), 3 along
  // x = 2c (−x). The tile-border sides are 0 −x, 1 +z, 2 +x, 3 −z.
  const int dc[4] = {0, 1, 0, -1}, dr[4] = {-1, 0, 1, 0};
  const uint32_t border_side[4] = {3, 2, 1, 0};
  for (uint32_t i = 0; i < cells.size(); ++i) {
    const auto [c, r] = cells[i];
    const float x = 2.0f * static_cast<float>(c), z = 2.0f * static_cast<float>(r);
    const auto v = static_cast<uint32_t>(m.verts.size());
    m.verts.insert(m.verts.end(), {{x, 0, z}, {x + 2, 0, z}, {x + 2, 0, z + 2}, {x, 0, z + 2}});
    m.polys.push_back(navmesh::Poly{.first = static_cast<uint32_t>(m.idx.size()), .n = 4, .ground = true,
                                    .tile = tile_of(cells[i])});
    for (uint32_t j = 0; j < 4; ++j) {
      m.idx.push_back(v + j);
      const Cell nb{c + dc[j], r + dr[j]};  // wraps past 0 to a cell that is never there
      const auto found = out.poly.find(nb);
      if (found == out.poly.end()) {
        m.nei.push_back(navmesh::NO_NEIGHBOUR);
      } else if (tiled) {
        m.nei.push_back(navmesh::BORDER + border_side[j]);
        m.seams.push_back(navmesh::Seam{.a = i, .edge = static_cast<uint8_t>(j), .b = found->second});
      } else {
        m.nei.push_back(found->second);
      }
    }
  }
  std::sort(m.seams.begin(), m.seams.end());
  m.links = std::move(links);
  out.mesh = std::make_shared<const navmesh::NavMesh>(std::move(m));
  return out;
}

}  // namespace query_tests
