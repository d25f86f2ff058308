// The polygon lookups on a hand-made mesh of one tile: a square on the ground at 0 m, a triangle beside it at
// 2 m with one detail triangle, and a deck at 3 m over the square.
#include <gtest/gtest.h>

#include "nav/navmesh/lookups.h"

namespace {

using navmesh::NavMesh;
using navmesh::Point;

// Corner heights differ from the finer height sources, so an expected value shows which one was
// read: the square has corners at 0 m under a grid at 0.25 m, the triangle corners at 2 m under a
// detail triangle at 2.5 m.
NavMesh tile() {
  NavMesh m;
  m.side = 1;
  m.verts = {{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0},   // square, ground
             {6, 2, 0}, {6, 2, 4}, {10, 2, 0},             // triangle at 2 m
             {0, 3, 0}, {0, 3, 4}, {4, 3, 4}, {4, 3, 0}};  // deck over the square
  m.polys = {{.first = 0, .n = 4, .ground = true},
             {.first = 4, .n = 3, .detail = 0, .ndetail = 1},
             {.first = 7, .n = 4}};
  // The corner list and the neighbour list run in parallel, 4 + 3 + 4 = 11 entries, and each
  // polygon's first (0, 4, 7) is where its run starts in both.
  m.idx = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  m.nei.assign(11, navmesh::NO_NEIGHBOUR);
  m.tile_first = {0, 3};
  m.detail = {{{{6, 2.5f, 0}, {6, 2.5f, 4}, {10, 2.5f, 0}}}};
  m.stats.resize(1);
  // Terrain samples 2 m apart at 0.25 m over 0 … 4 m.
  m.height_grid = navmesh::HeightGrid{.heights = std::vector<float>(9, 0.25f), .n = 3, .cell = 2};
  return m;
}

TEST(NavmeshLookups, CentreAreaAndHeights) {
  const NavMesh m = tile();
  EXPECT_EQ(navmesh::poly_centre(m, 0), (Point{2, 0, 2}));
  EXPECT_FLOAT_EQ(navmesh::poly_area(m, 0), 16);
  EXPECT_FLOAT_EQ(navmesh::poly_area(m, 1), 8);
  EXPECT_FLOAT_EQ(navmesh::poly_height(m, 0, 1, 1), 0.25f) << "a ground polygon takes the grid";
  EXPECT_FLOAT_EQ(navmesh::poly_height(m, 1, 7, 1), 2.5f) << "off the ground: the detail triangle";
  EXPECT_FLOAT_EQ(navmesh::poly_height(m, 2, 1, 1), 3) << "no detail: the fan";
  NavMesh outside = m;
  outside.polys[0].ground = true;
  outside.height_grid->cell = 0.5f;  // the grid reaches only to 1 m
  EXPECT_FLOAT_EQ(navmesh::poly_height(outside, 0, 3, 3), 0) << "outside the grid: the fan of corners";
}

TEST(NavmeshLookups, ClosestPoint) {
  const NavMesh m = tile();
  struct Case {
    const char* what;
    uint32_t poly;
    float x, z;
    Point want;
  };
  // The wanted heights come from the corners: the triangle gives 2 m, not its detail's 2.5 m. The
  // point (12, -2) lies on the line of the slanted edge but past its end, so it is clamped to the
  // corner (10, 0).
  const Case cases[] = {
      {"inside", 2, 1, 1, {1, 3, 1}},
      {"on an edge counts as inside", 2, 4, 2, {4, 3, 2}},
      {"beside an edge", 2, 5, 2, {4, 3, 2}},
      {"beyond a corner", 1, 12, -2, {10, 2, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(navmesh::closest_point_on_poly(m, c.poly, c.x, c.z), c.want) << c.what;
}

TEST(NavmeshLookups, NearestPolygon) {
  const NavMesh m = tile();
  struct Case {
    const char* what;
    float x, y, z, radius, window;
    std::optional<uint32_t> want;
  };
  // The tie rests on the surface heights, 0.25 m from the grid and 3 m for the deck: 1.625 is
  // 1.375 m from both. Measured from the square's corners at 0 m, the deck would be nearer and
  // win.
  const Case cases[] = {
      {"on the ground under the deck", 2, 0.2f, 2, 1, 1, 0u},
      {"on the deck", 2, 3.1f, 2, 1, 1, 2u},
      {"between both: equal scores, the first wins", 2, 1.625f, 2, 1, 2, 0u},
      {"outside the height window", 8, 5, 1, 1, 1.5f, std::nullopt},
      {"beyond the radius", 20, 2, 20, 1, 5, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(navmesh::nearest_poly(m, c.x, c.y, c.z, c.radius, c.window), c.want) << c.what;
  }
}

TEST(NavmeshLookups, BoundsSidesAndLinkedPairs) {
  NavMesh m = tile();
  // With no corners to widen them, this polygon's bounds stay inverted, each minimum above its
  // maximum.
  m.polys.push_back({.first = 11, .n = 0});
  const auto b = navmesh::poly_bounds(m, 1, 4);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0], (std::array<float, 4>{6, 0, 10, 4}));
  EXPECT_EQ(b[2], (std::array<float, 4>{3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f}));

  const std::vector<Point> ring = {{0, 0, 0}, {0, 0, 4}, {4, 0, 4}};
  // One value per edge for the point x = 0, z = 2: zero on the first edge, negative on the inner
  // side of the others. The second edge gives 4 * (2 - 4) = -8.
  EXPECT_EQ(navmesh::edge_sides(ring, {0, 2}, 0, 3), (std::vector<float>{0, -8, -8}));

  EXPECT_TRUE(navmesh::linked_pairs({}).empty());
  const navmesh::Link drop{.a = 3, .b = 7, .kind = navmesh::LinkKind::Drop};
  // A drop leads one way only, yet its pair is listed in both orders.
  EXPECT_EQ(navmesh::linked_pairs(std::span(&drop, 1)),
            (std::vector<std::pair<uint32_t, uint32_t>>{{3, 7}, {7, 3}}));
}

}  // namespace
