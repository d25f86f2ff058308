// The query world over a mesh of four polygons in three tiles (32 m each, two tiles a side): two ground squares
// sharing an inner edge in tile 0, a polygon across the tile seam at x = 32 that overlaps the second square's
// border edge only from z = 0.5 to 2, and a lone square in tile 2. A drop link runs from polygon 0 to 1, a ladder
// between 2 and 0. Every expected value below is worked out by hand from these corners.
#include <gtest/gtest.h>

#include "nav/query/query.h"

namespace query {
namespace {

using navmesh::BORDER;
using navmesh::NO_NEIGHBOUR;

std::shared_ptr<const navmesh::NavMesh> small_mesh() {
  navmesh::NavMesh m;
  m.side = 2;
  m.verts = {{28, 0, 0}, {30, 0, 0}, {30, 0, 2}, {28, 0, 2}, {32, 0, 0}, {32, 0, 2},
             {32, 0, 0.5f}, {34, 0, 0.5f}, {34, 0, 3}, {32, 0, 3}, {5, 0, 40}, {7, 0, 40}, {7, 0, 42}, {5, 0, 42}};
  m.idx = {0, 1, 2, 3, 1, 4, 5, 2, 6, 7, 8, 9, 10, 11, 12, 13};
  m.nei = {NO_NEIGHBOUR, 1, NO_NEIGHBOUR, NO_NEIGHBOUR,            // polygon 0: edge 1 is shared with 1
           NO_NEIGHBOUR, BORDER + 2, NO_NEIGHBOUR, 0,              // polygon 1: edge 1 on the +x border
           NO_NEIGHBOUR, NO_NEIGHBOUR, NO_NEIGHBOUR, BORDER + 0,   // polygon 2: edge 3 on the −x border
           NO_NEIGHBOUR, NO_NEIGHBOUR, NO_NEIGHBOUR, NO_NEIGHBOUR};
  m.polys = {navmesh::Poly{.first = 0, .n = 4, .ground = true, .tile = 0},
             navmesh::Poly{.first = 4, .n = 4, .ground = true, .tile = 0},
             navmesh::Poly{.first = 8, .n = 4, .ground = false, .tile = 1},
             navmesh::Poly{.first = 12, .n = 4, .ground = false, .tile = 2}};
  m.tile_first = {0, 2, 3, 4, 4};
  m.seams = {navmesh::Seam{.a = 1, .edge = 1, .b = 2}, navmesh::Seam{.a = 2, .edge = 3, .b = 1}};
  m.links = {navmesh::Link{.a = 0, .b = 1, .from = {29, 1, 1}, .to = {31, 0, 1}, .kind = navmesh::LinkKind::Drop},
             navmesh::Link{.a = 2, .b = 0, .from = {33, 0, 1}, .to = {29, 0, 1.5f}, .kind = navmesh::LinkKind::Ladder}};
  return std::make_shared<const navmesh::NavMesh>(std::move(m));
}

TEST(QueryBuild, CrossingsStandInTheirOrderWithTheirEndsTurned) {
  const NavQuery q = build(small_mesh());
  struct Want {
    CrossingKind kind;
    uint32_t link, to;
    Point a, b;
  };
  const std::vector<Want> want = {
      {CrossingKind::Edge, NO_LINK, 1, {30, 0, 2}, {30, 0, 0}},        // polygon 0
      {CrossingKind::OffMesh, 0, 1, {29, 1, 1}, {31, 0, 1}},           // the drop it starts
      {CrossingKind::OffMesh, 1, 2, {29, 0, 1.5f}, {33, 0, 1}},        // the ladder that ends in it
      {CrossingKind::Edge, NO_LINK, 0, {30, 0, 0}, {30, 0, 2}},        // polygon 1
      {CrossingKind::Border, NO_LINK, 2, {32, 0, 2}, {32, 0, 0.5f}},   // the overlap only
      {CrossingKind::Border, NO_LINK, 1, {32, 0, 0.5f}, {32, 0, 2}},   // polygon 2
      {CrossingKind::OffMesh, 1, 0, {33, 0, 1}, {29, 0, 1.5f}},        // the ladder it starts
  };
  EXPECT_EQ(q.first, (std::vector<uint32_t>{0, 3, 5, 7, 7}));
  ASSERT_EQ(q.crossings.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    const Crossing& c = q.crossings[k];
    EXPECT_EQ(c.kind, want[k].kind) << k;
    EXPECT_EQ(c.link, want[k].link) << k;
    EXPECT_EQ(c.to, want[k].to) << k;
    EXPECT_EQ(c.a, want[k].a) << k;
    EXPECT_EQ(c.b, want[k].b) << k;
  }
  EXPECT_EQ(q.in_first, (std::vector<uint32_t>{0, 2, 5, 7, 7}));
  using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(q.in_crossings, (Pairs{{1, 3}, {2, 6}, {0, 0}, {0, 1}, {2, 5}, {0, 2}, {1, 4}}));
}

TEST(QueryBuild, IslandsAreNumberedByTheirLowestPolygonWithTheirAreas) {
  const NavQuery q = build(small_mesh());
  EXPECT_EQ(q.island, (std::vector<uint32_t>{1, 1, 1, 2}));
  EXPECT_EQ(q.island_area, (std::vector<float>{0, 13, 4}));
  const NavQuery empty = build(std::make_shared<const navmesh::NavMesh>(
      navmesh::NavMesh{.side = 1, .tile_first = {0, 0}}));
  EXPECT_TRUE(empty.crossings.empty());
  EXPECT_EQ(empty.island_area, (std::vector<float>{0}));
}

TEST(QueryLocate, PointsOnEdgesAndOutsideTheSquare) {
  const NavQuery q = build(small_mesh());
  struct Case {
    float x, z;
    std::optional<uint32_t> poly;
  };
  for (const Case& c : {Case{30, 1, 0},               // on the inner edge: both contain it, the first ground wins
                        Case{31, 1, 1}, Case{33, 1, 2}, Case{32, 1, 2},  // x = 32 lies in tile 1, on 2's edge
                        Case{33, 0.2f, std::nullopt}, Case{6, 41, 3},
                        Case{64, 1, std::nullopt}, Case{-0.1f, 1, std::nullopt}, Case{10, 10, std::nullopt}}) {
    EXPECT_EQ(locate(q, c.x, c.z), c.poly) << c.x << "/" << c.z;
  }
  EXPECT_EQ(candidates(q, 30, 1), (std::vector<uint32_t>{0, 1}));
}

TEST(QueryNear, NearestFirstThenByIndex) {
  const NavQuery q = build(small_mesh());
  auto polys = [](const std::vector<NearPoly>& near) {
    std::vector<uint32_t> out;
    for (const NearPoly& n : near) out.push_back(n.poly);
    return out;
  };
  EXPECT_EQ(polys(polys_near(q, 31, 1, 1.5f, ALL)), (std::vector<uint32_t>{1, 0, 2}));
  EXPECT_EQ(polys(polys_near(q, 31, 1, 1.5f, 2)), (std::vector<uint32_t>{1, 0}));
  EXPECT_TRUE(polys_near(q, 31, 1, 1.5f, 0).empty());
  EXPECT_EQ(polys(polys_near(q, 31, 1, 0, ALL)), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(polys_near(q, 500, 500, 3, ALL).empty());
}

}  // namespace
}  // namespace query
