// The cost flood and the straight walk over meshes of 2 m squares, each case once with the squares in one tile
// (inner edges) and once with every square its own tile (tile borders): the costs below are worked out by hand
// from the crossings' midpoints.
#include <gtest/gtest.h>

#include "nav/query/query.h"
#include "square_mesh.h"

namespace query {
namespace {

using query_tests::square_mesh;

class BothLayouts : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Tiles, BothLayouts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OneTilePerSquare" : "OneTile"; });

TEST_P(BothLayouts, FloodCostsGrowByTheMidpointsWalked) {
  const NavQuery q = build(square_mesh(5, 1, GetParam()).mesh);
  // From (1, 1) in square 0: 1 m to the first edge's midpoint, then 2 m from midpoint to midpoint.
  EXPECT_EQ(flood(q, 1, 1, 0), (std::vector<uint32_t>{0, 100, 300, 500, 700}));
  // From inside square 1 both ways begin at (3, 0, 1); a point on an inner edge lies in both squares.
  EXPECT_EQ(flood(q, 3, 1, 0), (std::vector<uint32_t>{100, 0, 100, 300, 500}));
  EXPECT_EQ(flood(q, 4, 1, 0), (std::vector<uint32_t>{200, 0, 0, 200, 400}));
  // Every square within the radius starts at 0.
  EXPECT_EQ(flood(q, 3, 1, 1.5f), (std::vector<uint32_t>{0, 0, 0, 200, 400}));
  // Nothing within the radius: no way anywhere.
  EXPECT_EQ(flood(q, 20, 20, 1), std::vector<uint32_t>(5, NO_WAY));
}

TEST_P(BothLayouts, FloodStopsAtHoles) {
  // Squares 0 and 2 of the strip with the middle one missing.
  const auto m = square_mesh(3, 1, GetParam(), {{1, 0}});
  const NavQuery q = build(m.mesh);
  EXPECT_EQ(flood(q, 1, 1, 0), (std::vector<uint32_t>{0, NO_WAY}));
}

// Two squares 2 m apart (the middle one is a hole) joined by one link from square 0 to square 1: the flood toward
// square 1 pays the link's extra plus the 3-D distance from square 1's point (5, 0, 1) to the link's start.
TEST(QueryFlood, LinksAddTheirKindsExtra) {
  struct Case {
    navmesh::LinkKind kind;
    float from_y, to_y;
    uint32_t cost;  // of square 0
  };
  using K = navmesh::LinkKind;
  // from = (2, from_y, 1): the distance to (5, 0, 1) is √(9 + from_y²).
  for (const Case& c : {Case{K::Drop, 3, 0, 624},        // (2 + 4.2426) × 100
                        Case{K::Drop, 3.01f, 0, 4425},   // (40 + 4.2497) × 100
                        Case{K::Drop, 1, 0, 516},        // (2 + 3.1623) × 100
                        Case{K::Jump, 0, 0, 1300},       // (10 + 3) × 100
                        Case{K::Ladder, 4, 0, 1700},     // (3 × 4 + 5) × 100
                        Case{K::Ladder, 0, 4, 1500},     // the rise counts either way: (12 + 3) × 100
                        Case{K::Doorway, 0, 0, 300}, Case{K::Escape, 0, 0, 300}}) {
    const navmesh::Link link{.a = 0, .b = 1, .from = {2, c.from_y, 1}, .to = {4, c.to_y, 1}, .kind = c.kind};
    const NavQuery q = build(square_mesh(3, 1, false, {{1, 0}}, {link}).mesh);
    EXPECT_EQ(flood(q, 5, 1, 0), (std::vector<uint32_t>{c.cost, 0})) << navmesh::name(c.kind) << " " << c.from_y;
  }
}

TEST(QueryFlood, ADropLeadsDownButNotUp) {
  const navmesh::Link drop{.a = 0, .b = 1, .from = {2, 3, 1}, .to = {4, 0, 1}, .kind = navmesh::LinkKind::Drop};
  const NavQuery q = build(square_mesh(3, 1, false, {{1, 0}}, {drop}).mesh);
  EXPECT_EQ(q.island, (std::vector<uint32_t>{1, 1})) << "a drop joins the islands";
  EXPECT_EQ(flood(q, 5, 1, 0)[0], 624u) << "the upper square has a way down";
  EXPECT_EQ(flood(q, 1, 1, 0)[1], NO_WAY) << "the lower square has no way up";
}

TEST_P(BothLayouts, StraightWalks) {
  const auto m = square_mesh(6, 2, GetParam(), {{2, 1}, {3, 1}});
  const NavQuery q = build(m.mesh);
  auto at = [&](uint32_t c, uint32_t r) { return m.poly.at({c, r}); };
  struct Case {
    uint32_t start;
    std::array<float, 2> from, to;
    RayResult want;
  };
  for (const Case& c : {
           Case{at(0, 0), {1, 1}, {1.5f, 1.5f}, {true, at(0, 0)}},   // the end in the start square
           Case{at(0, 0), {1, 1}, {11, 1}, {true, at(5, 0)}},        // along the strip
           Case{at(0, 0), {1, 1}, {13, 1}, {false, at(5, 0)}},       // past the mesh's end
           Case{at(0, 1), {1, 3}, {11, 3}, {false, at(1, 1)}},       // into the hole
           Case{at(0, 0), {1, 1}, {11, 2.2f}, {true, at(5, 1)}},     // up a row past the hole
           Case{at(0, 0), {1, 1}, {11, 3}, {false, at(3, 0)}},       // up a row into the hole
           Case{at(0, 0), {1, 1}, {1, 3}, {true, at(0, 1)}},         // across a row
       }) {
    const RayResult got = raycast(q, c.start, c.from, c.to);
    EXPECT_EQ(got.reached, c.want.reached) << c.to[0] << "/" << c.to[1];
    EXPECT_EQ(got.poly, c.want.poly) << c.to[0] << "/" << c.to[1];
  }
}

// Two squares laid on each other whose right edges name each other as neighbour hand the walk back and forth:
// the 4096th crossing ends it, in the square that crossing entered.
TEST(QueryRaycast, TheCrossingLimitEndsAWalkThatGoesRound) {
  navmesh::NavMesh m;
  m.side = 1;
  m.verts = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
  m.idx = {0, 1, 2, 3, 0, 1, 2, 3};
  m.nei = {navmesh::NO_NEIGHBOUR, 1, navmesh::NO_NEIGHBOUR, navmesh::NO_NEIGHBOUR,
           navmesh::NO_NEIGHBOUR, 0, navmesh::NO_NEIGHBOUR, navmesh::NO_NEIGHBOUR};
  m.polys = {navmesh::Poly{.first = 0, .n = 4}, navmesh::Poly{.first = 4, .n = 4}};
  m.tile_first = {0, 2};
  const NavQuery q = build(std::make_shared<const navmesh::NavMesh>(std::move(m)));
  const RayResult even = raycast(q, 0, {1, 1}, {5, 1});
  EXPECT_FALSE(even.reached);
  EXPECT_EQ(even.poly, 0u);  // 4096 crossings from square 0 end back in it
  EXPECT_EQ(raycast(q, 1, {1, 1}, {5, 1}).poly, 1u);
}

TEST(QueryRaycast, ABorderIsCrossedOnlyWhereItsSeamOverlaps) {
  // The query world's own mesh of four polygons: polygon 1's +x border meets polygon 2 only from z = 0.5 to 2.
  navmesh::NavMesh m;
  m.side = 2;
  m.verts = {{28, 0, 0}, {30, 0, 0}, {30, 0, 2}, {28, 0, 2}, {32, 0, 0}, {32, 0, 2},
             {32, 0, 0.5f}, {34, 0, 0.5f}, {34, 0, 3}, {32, 0, 3}};
  m.idx = {0, 1, 2, 3, 1, 4, 5, 2, 6, 7, 8, 9};
  m.nei = {navmesh::NO_NEIGHBOUR, 1, navmesh::NO_NEIGHBOUR, navmesh::NO_NEIGHBOUR,
           navmesh::NO_NEIGHBOUR, navmesh::BORDER + 2, navmesh::NO_NEIGHBOUR, 0,
           navmesh::NO_NEIGHBOUR, navmesh::NO_NEIGHBOUR, navmesh::NO_NEIGHBOUR, navmesh::BORDER + 0};
  m.polys = {navmesh::Poly{.first = 0, .n = 4, .ground = true}, navmesh::Poly{.first = 4, .n = 4, .ground = true},
             navmesh::Poly{.first = 8, .n = 4, .tile = 1}};
  m.tile_first = {0, 2, 3, 3, 3};
  m.seams = {navmesh::Seam{.a = 1, .edge = 1, .b = 2}, navmesh::Seam{.a = 2, .edge = 3, .b = 1}};
  const NavQuery q = build(std::make_shared<const navmesh::NavMesh>(std::move(m)));
  const RayResult through = raycast(q, 0, {29, 1}, {33, 1});
  EXPECT_TRUE(through.reached);
  EXPECT_EQ(through.poly, 2u);
  // At z = 0.3 the border has nothing across it (0.2 m from the overlap's end, beyond 0.05 m).
  const RayResult below = raycast(q, 0, {29, 0.3f}, {33, 0.3f});
  EXPECT_FALSE(below.reached);
  EXPECT_EQ(below.poly, 1u);
  // Within 0.05 m of the overlap's end the walk still goes across.
  EXPECT_TRUE(raycast(q, 0, {29, 0.46f}, {33, 0.6f}).reached);
}

}  // namespace
}  // namespace query
