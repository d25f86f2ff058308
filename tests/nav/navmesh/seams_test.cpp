// The seams between two tiles side by side, from one border edge on each side: the overlap along the border and
// the step between the edges decide; pairs come in both directions, sorted by (a, edge, b), each once. And the
// height grid's sampling at its corners, its last cell and just outside.
#include <gtest/gtest.h>

#include "nav/navmesh/navmesh.h"

namespace {

using navmesh::NavMesh;

// Tile 0 (x 0 … 32) holds one triangle with its edge on x = 32 from z0 to z1 at height y0; tile 1 holds one with
// its edge on x = 32 from w0 to w1 at height y1.
NavMesh two_tiles(float z0, float z1, float y0, float w0, float w1, float y1) {
  NavMesh m;
  m.side = 2;
  m.verts = {{31, y0, z0}, {32, y0, z0}, {32, y0, z1}, {32, y1, w1}, {32, y1, w0}, {33, y1, w0}};
  m.polys = {{.first = 0, .n = 3, .tile = 0}, {.first = 3, .n = 3, .tile = 1}};
  m.idx = {0, 1, 2, 3, 4, 5};
  m.nei = {navmesh::NO_NEIGHBOUR, navmesh::BORDER + 2, navmesh::NO_NEIGHBOUR, navmesh::BORDER + 0,
           navmesh::NO_NEIGHBOUR, navmesh::NO_NEIGHBOUR};
  m.tile_first = {0, 1, 2, 2, 2};
  m.stats.resize(4);
  return m;
}

TEST(NavmeshSeams, OverlapAndStepDecide) {
  struct Case {
    const char* what;
    float z0, z1, y0, w0, w1, y1;
    bool joined;
  };
  const Case cases[] = {
      {"same edge", 0, 4, 0, 0, 4, 0, true},
      {"overlap of 0.125 m", 0, 4, 0, 3.875f, 8, 0, true},
      {"overlap under 0.125 m", 0, 4, 0, 3.9f, 8, 0, false},
      {"step of 0.55 m", 0, 4, 0, 0, 4, 0.55f, true},
      {"step over 0.55 m", 0, 4, 0, 0, 4, 0.56f, false},
  };
  for (const Case& c : cases) {
    NavMesh m = two_tiles(c.z0, c.z1, c.y0, c.w0, c.w1, c.y1);
    navmesh::build_seams(m);
    if (c.joined) {
      EXPECT_EQ(m.seams, (std::vector<navmesh::Seam>{{.a = 0, .edge = 1, .b = 1}, {.a = 1, .edge = 0, .b = 0}}))
          << c.what;
    } else {
      EXPECT_TRUE(m.seams.empty()) << c.what;
    }
    EXPECT_TRUE(navmesh::check_invariants(m)) << c.what;
  }
}

TEST(NavmeshSeams, APairFoundTwiceIsStoredOnce) {
  NavMesh m = two_tiles(0, 4, 0, 0, 4, 0);
  navmesh::build_seams(m);
  const auto once = m.seams;
  navmesh::build_seams(m);
  EXPECT_EQ(m.seams, once);
}

TEST(NavmeshHeightGrid, Sampling) {
  // 3 × 3 samples 2 m apart: heights k + 10 j.
  navmesh::HeightGrid g{.heights = {0, 1, 2, 10, 11, 12, 20, 21, 22}, .n = 3, .cell = 2};
  struct Case {
    float x, z;
    std::optional<float> want;
  };
  const Case cases[] = {
      {0, 0, 0.0f},         // sample (0, 0)
      {4, 4, 22.0f},        // the last cell with fu = fv = 1
      {4, 0, 2.0f},         //
      {1, 1, 5.5f},         // i + j even, fu = fv: the second formula
      {3, 1, 6.5f},         // i + j odd
      {4.01f, 0, std::nullopt},
      {-0.01f, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    auto h = navmesh::sample(g, c.x, c.z);
    ASSERT_EQ(h.has_value(), c.want.has_value()) << c.x << ", " << c.z;
    if (h) {
      EXPECT_FLOAT_EQ(*h, *c.want) << c.x << ", " << c.z;
    }
  }
  EXPECT_FALSE(navmesh::sample(navmesh::HeightGrid{.heights = {5}, .n = 1, .cell = 2}, 0, 0));
}

}  // namespace
