// The query world's lookups that the path search and the bots lean on: the polygons near a point on one island,
// the choice of the lowest of several polygons over one point, and the nearest few and the nearest in a height
// window, which must agree with the near list's order.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>

#include "nav/query/query.h"
#include "square_mesh.h"

namespace query {
namespace {

using query_tests::square_mesh;

std::vector<uint32_t> polys(const std::vector<NearPoly>& near) {
  std::vector<uint32_t> out;
  for (const NearPoly& n : near) out.push_back(n.poly);
  return out;
}

TEST(QueryNearWith, OnlyTheIslandsPolygonsClampedToTheGridAndUpToTheRadius) {
  // Squares (0, 0), (1, 0) on island 1 and (3, 0) on island 2, one square each a 2 m tile; the grid is 4 tiles.
  const auto m = square_mesh(4, 1, true, {{2, 0}});
  const NavQuery q = build(m.mesh);
  ASSERT_EQ(q.island, (std::vector<uint32_t>{1, 1, 2}));
  EXPECT_EQ(polys(polys_near_with(q, 5, 1, 3.5f, ALL, 1)), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(polys(polys_near_with(q, 5, 1, 3.5f, ALL, 2)), (std::vector<uint32_t>{2}));
  EXPECT_EQ(polys(polys_near_with(q, 5, 1, 3.5f, 1, 1)), (std::vector<uint32_t>{1}));
  // Only the tiles the radius reaches are searched: from (5, 1) a radius of 3 begins at tile column 1, so square
  // (0, 0), 3 m away at the border of tile 0, is not found.
  EXPECT_EQ(polys(polys_near_with(q, 5, 1, 3, ALL, 1)), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(polys_near_with(q, 5, 1, 3, ALL, 3).empty());
  // From beyond the grid's far side the border tiles are still searched; 1 m from (8, 1) lies exactly at the radius.
  EXPECT_EQ(polys(polys_near_with(q, 9, 1, 1, ALL, 2)), (std::vector<uint32_t>{2}));
  EXPECT_TRUE(polys_near_with(q, 9, 1, 0.999f, ALL, 2).empty());
  EXPECT_EQ(polys(polys_near_with(q, -1, 1, 1, ALL, 1)), (std::vector<uint32_t>{0}));
  // The unset island matches nothing, and no island test is made on its behalf.
  EXPECT_TRUE(polys_near_with(q, 5, 1, 3, ALL, 0xFFFFFFFF).empty());
}

// On squares, many polygons lie at equal distances: the nearest few and the windowed nearest take the list's
// order (distance, then polygon) at random points and radii, off the mesh too.
TEST(QueryNearFew, TheFirstOfTheNearListWithoutAList) {
  std::set<query_tests::Cell> holes;
  for (uint32_t c = 3; c < 12; ++c) holes.insert({c, 6});
  const NavQuery q = build(square_mesh(16, 16, {.square_m = 2, .per_tile = 4}, holes).mesh);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(-6.0f, 38.0f), reach(0.0f, 9.0f);
  for (int i = 0; i < 400; ++i) {
    // Whole and half metres often, so that distances tie.
    const float x = i % 2 ? std::round(at(rng) * 2) / 2 : at(rng), z = std::round(at(rng)), r = reach(rng);
    SCOPED_TRACE(testing::Message() << x << ' ' << z << ' ' << r);
    const std::vector<NearPoly> all = polys_near(q, x, z, r, ALL);
    std::array<NearPoly, 6> few;
    const size_t n = nearest_few(q, x, z, r, few);
    ASSERT_EQ(n, std::min<size_t>(all.size(), 6));
    for (size_t k = 0; k < n; ++k) EXPECT_EQ(few[k].poly, all[k].poly) << k;
    for (const float y : {0.5f, -0.9f, 2.0f}) {
      const auto windowed = nearest_in_window(q, x, z, r, {.y = y, .below = 1.0f, .above = 1.0f});
      const bool inside = y >= -1.0f && y <= 1.0f;  // every square lies at height 0
      ASSERT_EQ(windowed.has_value(), inside && !all.empty()) << y;
      if (windowed) {
        EXPECT_EQ(windowed->poly, all.front().poly);
      }
    }
  }
  std::array<NearPoly, 1> none;
  EXPECT_EQ(nearest_few(q, 100, 100, 5, none), 0u);
  EXPECT_EQ(nearest_few(q, 5, 5, 5, std::span<NearPoly>()), 0u);
}

TEST(QueryLocate, OfTwoDecksOverOnePointTheLowerIsChosenUnlessOneIsGround) {
  for (const bool ground : {false, true}) {
    navmesh::NavMesh m;
    m.side = 1;
    // A deck at 3 m (polygon 0) over one at 0 m (polygon 1), both over [0, 2] × [0, 2]; with `ground` the upper
    // one carries the ground flag, which wins before any height is compared.
    m.verts = {{0, 3, 0}, {2, 3, 0}, {2, 3, 2}, {0, 3, 2}, {0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    m.idx = {0, 1, 2, 3, 4, 5, 6, 7};
    m.nei.assign(8, navmesh::NO_NEIGHBOUR);
    m.polys = {navmesh::Poly{.first = 0, .n = 4, .ground = ground}, navmesh::Poly{.first = 4, .n = 4}};
    m.tile_first = {0, 2};
    const NavQuery q = build(std::make_shared<const navmesh::NavMesh>(std::move(m)));
    EXPECT_EQ(candidates(q, 1, 1), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(locate(q, 1, 1), ground ? 0u : 1u);
    EXPECT_EQ(choose_lowest(q, std::vector<uint32_t>{0, 1}, 1, 1), 1u);
    EXPECT_EQ(choose_lowest(q, std::vector<uint32_t>{1, 0}, 1, 1), 1u);
  }
}

}  // namespace
}  // namespace query
