// The path search over meshes of 2 m squares (one tile, and one tile per square): which way it takes, how it
// stops and goes on, what avoid points and extra costs do, how links are charged and how ties are broken. The
// way costs quoted are worked out by hand from the crossings' midpoints.
#include <gtest/gtest.h>

#include "nav/query/search.h"
#include "square_mesh.h"

namespace query {
namespace {

using query_tests::Cell;
using query_tests::square_mesh;
using query_tests::SquareMesh;

// The polygons a path enters, in order.
std::vector<uint32_t> entered(const PathResult& r) {
  std::vector<uint32_t> out;
  for (const Crossing& c : r.path) out.push_back(c.to);
  return out;
}

PolyPoint at(const SquareMesh& m, Cell cell, float x, float z) {
  return PolyPoint{.poly = m.poly.at(cell), .pos = {x, 0, z}};
}

class SearchBothLayouts : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Tiles, SearchBothLayouts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OneTilePerSquare" : "OneTile"; });

TEST_P(SearchBothLayouts, AStripIsWalkedSquareBySquare) {
  const auto m = square_mesh(6, 1, GetParam());
  const NavQuery q = build(m.mesh);
  SearchState s;
  begin_search(s, q, at(m, {0, 0}, 1, 1), at(m, {5, 0}, 11, 1), {}, AVOID_RADIUS_M);
  const PathResult r = find_path(s, q, 100);
  EXPECT_EQ(r.outcome, SearchOutcome::Found);
  EXPECT_EQ(entered(r), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(r.expansions, 6u);
  EXPECT_EQ(r.path.front().kind, GetParam() ? CrossingKind::Border : CrossingKind::Edge);
}

TEST(QuerySearch, StartInTheGoalsPolygonIsFoundAtOnce) {
  const auto m = square_mesh(3, 1, false);
  const NavQuery q = build(m.mesh);
  SearchState s;
  begin_search(s, q, at(m, {1, 0}, 2.5f, 1), at(m, {1, 0}, 3.5f, 1), {}, AVOID_RADIUS_M);
  const PathResult r = find_path(s, q, 10);
  EXPECT_EQ(r.outcome, SearchOutcome::Found);
  EXPECT_TRUE(r.path.empty());
  EXPECT_EQ(r.expansions, 1u);
}

TEST(QuerySearch, ASearchCutByItsLimitGoesOnWhereItStopped) {
  const auto m = square_mesh(6, 3, false, {{2, 1}, {3, 1}, {2, 0}});
  const NavQuery q = build(m.mesh);
  const PolyPoint start = at(m, {0, 0}, 1, 1), goal = at(m, {5, 0}, 11, 1);
  SearchState one;
  begin_search(one, q, start, goal, {}, AVOID_RADIUS_M);
  const PathResult whole = find_path(one, q, 1000);
  ASSERT_EQ(whole.outcome, SearchOutcome::Found);

  SearchState parts;
  begin_search(parts, q, start, goal, {}, AVOID_RADIUS_M);
  const PathResult none = find_path(parts, q, 0);
  EXPECT_EQ(none.outcome, SearchOutcome::LimitReached);
  EXPECT_EQ(none.expansions, 0u);
  EXPECT_EQ(parts.frontier.size(), 1u) << "the start entry stays";
  uint32_t spent = 0;
  PathResult r;
  for (int call = 0; call < 100; ++call) {
    r = find_path(parts, q, 2);
    spent += r.expansions;
    if (r.outcome != SearchOutcome::LimitReached) break;
    EXPECT_EQ(r.expansions, 2u);
  }
  EXPECT_EQ(r.outcome, SearchOutcome::Found);
  EXPECT_EQ(spent, whole.expansions);
  EXPECT_EQ(entered(r), entered(whole));
}

TEST_P(SearchBothLayouts, AvoidedPlacesAreClosedButTheStartAndTheGoalStayOpen) {
  const auto m = square_mesh(6, 1, GetParam());
  const NavQuery q = build(m.mesh);
  const PolyPoint start = at(m, {0, 0}, 1, 1), goal = at(m, {5, 0}, 11, 1);
  SearchState s;
  const std::vector<std::array<float, 2>> ends{{1, 1}, {11, 1}};
  begin_search(s, q, start, goal, ends, 0.5f);
  EXPECT_EQ(find_path(s, q, 100).outcome, SearchOutcome::Found);
  // Square 3 (x 6 … 8) alone lies within 0.5 m of (7, 1): no way past it.
  const std::vector<std::array<float, 2>> middle{{7, 1}};
  begin_search(s, q, start, goal, middle, 0.5f);
  const PathResult r = find_path(s, q, 100);
  EXPECT_EQ(r.outcome, SearchOutcome::NoPath);
  EXPECT_EQ(r.expansions, 3u);
  // The next search forgets the last one's closures.
  begin_search(s, q, start, goal, {}, 0.5f);
  EXPECT_EQ(find_path(s, q, 100).outcome, SearchOutcome::Found);
}

// Three columns, two rows: the straight way from (1, 1) to (5, 1) through square (1, 0) costs 300; the way round
// through the upper row costs 100 + 141 + 200 + 141 = 582, so an extra above 282 on (1, 0) sends the search round.
TEST_P(SearchBothLayouts, ExtraCostsAddUpWithinOneSearchOnly) {
  const auto m = square_mesh(3, 2, GetParam());
  const NavQuery q = build(m.mesh);
  const PolyPoint start = at(m, {0, 0}, 1, 1), goal = at(m, {2, 0}, 5, 1);
  const uint32_t middle = m.poly.at({1, 0});
  const std::vector<uint32_t> straight{m.poly.at({1, 0}), m.poly.at({2, 0})};
  const std::vector<uint32_t> round{m.poly.at({0, 1}), m.poly.at({1, 1}), m.poly.at({2, 1}), m.poly.at({2, 0})};
  struct Case {
    std::vector<uint32_t> costs;
    std::vector<uint32_t> way;
  };
  for (const Case& c : {Case{{}, straight}, Case{{150}, straight}, Case{{150, 150}, round}, Case{{283}, round},
                        Case{{281}, straight}, Case{{NO_WAY}, round}}) {
    SearchState s;
    begin_search(s, q, start, goal, {}, AVOID_RADIUS_M);
    for (uint32_t cost : c.costs) add_cost(s, middle, cost);
    EXPECT_EQ(entered(find_path(s, q, 100)), c.way) << c.costs.size();
  }
  // A cost added before the latest begin_search is void; one beyond the mesh is ignored.
  SearchState s;
  begin_search(s, q, start, goal, {}, AVOID_RADIUS_M);
  add_cost(s, middle, 1000);
  add_cost(s, 99, 1000);
  begin_search(s, q, start, goal, {}, AVOID_RADIUS_M);
  EXPECT_EQ(entered(find_path(s, q, 100)), straight);
}

// After 2^32 − 1 searches the stamps start again from 1: an extra cost stamped long ago with what is again the
// current generation must not charge the new search.
TEST(QuerySearch, ExtraCostsOfAnEarlierRoundOfGenerationsAreVoid) {
  const auto m = square_mesh(3, 2, false);
  const NavQuery q = build(m.mesh);
  const PolyPoint start = at(m, {0, 0}, 1, 1), goal = at(m, {2, 0}, 5, 1);
  SearchState s;
  begin_search(s, q, start, goal, {}, AVOID_RADIUS_M);
  EXPECT_EQ(s.generation, 1u);
  add_cost(s, m.poly.at({1, 0}), 1000);
  s.generation = 0xFFFFFFFF;  // the last generation before the stamps wrap, as after that many searches
  begin_search(s, q, start, goal, {}, AVOID_RADIUS_M);
  EXPECT_EQ(s.generation, 1u);
  EXPECT_EQ(entered(find_path(s, q, 100)), (std::vector<uint32_t>{m.poly.at({1, 0}), m.poly.at({2, 0})}));
}

TEST(QuerySearch, AnUnreachableGoalGivesNoPath) {
  // The middle square charged with the largest cost cannot be entered: its cost saturates at NO_WAY.
  const auto m = square_mesh(3, 1, false);
  const NavQuery q = build(m.mesh);
  SearchState s;
  begin_search(s, q, at(m, {0, 0}, 1, 1), at(m, {2, 0}, 5, 1), {}, AVOID_RADIUS_M);
  add_cost(s, m.poly.at({1, 0}), NO_WAY);
  EXPECT_EQ(find_path(s, q, 100).outcome, SearchOutcome::NoPath);
  // Two islands.
  const auto apart = square_mesh(3, 1, false, {{1, 0}});
  const NavQuery q2 = build(apart.mesh);
  begin_search(s, q2, at(apart, {0, 0}, 1, 1), at(apart, {2, 0}, 5, 1), {}, AVOID_RADIUS_M);
  const PathResult r = find_path(s, q2, 100);
  EXPECT_EQ(r.outcome, SearchOutcome::NoPath);
  EXPECT_EQ(r.expansions, 1u);
}

// A U of squares: up the left column, across the top, down the right column, about 29 m from (1, 1) to (5, 1).
// A link across the gap from (1.9, y, 1) to (4.1, 0, 1) costs 0.9 + 2.2 m plus its kind's extra: a drop of 3 m
// (extra 2) is taken, one of 3.01 m (extra 40) is not; a jump (10) and a 4 m ladder (12) are.
TEST(QuerySearch, LinksAreChargedByTheirKind) {
  std::set<Cell> gap;
  for (uint32_t r = 0; r < 7; ++r) gap.insert({1, r});
  struct Case {
    navmesh::LinkKind kind;
    float from_y;
    bool taken;
  };
  using K = navmesh::LinkKind;
  for (const Case& c : {Case{K::Drop, 3, true}, Case{K::Drop, 3.01f, false}, Case{K::Jump, 0, true},
                        Case{K::Ladder, 4, true}}) {
    const auto probe = square_mesh(3, 8, false, gap);
    const uint32_t left = probe.poly.at({0, 0}), right = probe.poly.at({2, 0});
    const navmesh::Link link{.a = left, .b = right, .from = {1.9f, c.from_y, 1}, .to = {4.1f, 0, 1}, .kind = c.kind};
    const auto m = square_mesh(3, 8, false, gap, {link});
    const NavQuery q = build(m.mesh);
    SearchState s;
    begin_search(s, q, at(m, {0, 0}, 1, 1), at(m, {2, 0}, 5, 1), {}, AVOID_RADIUS_M);
    const PathResult r = find_path(s, q, 1000);
    ASSERT_EQ(r.outcome, SearchOutcome::Found);
    EXPECT_EQ(r.path.size() == 1, c.taken) << navmesh::name(c.kind) << " " << c.from_y;
    if (c.taken) {
      EXPECT_EQ(r.path[0].kind, CrossingKind::OffMesh);
      EXPECT_EQ(r.path[0].link, 0u);
    }
  }
}

// A diamond: the start rectangle S = [0, 2] × [0, 4], two squares A = [2, 4] × [0, 2] and B = [2, 4] × [2, 4], the
// goal rectangle G = [4, 6] × [0, 4]. From (1, 2) to (5, 2) the ways through A and through B cost 141 + 200 each,
// with the same estimates at every step: the middle square with the smaller index is expanded first and gives
// the goal its way. Numbering B before A turns the choice round.
std::shared_ptr<const navmesh::NavMesh> diamond(bool b_first) {
  const uint32_t a = b_first ? 2 : 1, b = b_first ? 1 : 2, none = navmesh::NO_NEIGHBOUR;
  navmesh::NavMesh m;
  m.side = 1;
  m.verts = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {2, 0, 4}, {0, 0, 4}, {4, 0, 0}, {4, 0, 2}, {4, 0, 4}, {6, 0, 0},
             {6, 0, 4}};
  const std::vector<uint32_t> ring_s{0, 1, 2, 3, 4}, ring_a{1, 5, 6, 2}, ring_b{2, 6, 7, 3}, ring_g{5, 8, 9, 7, 6};
  const std::vector<uint32_t> nei_s{none, a, b, none, none}, nei_a{none, 3, b, 0}, nei_b{a, 3, none, 0},
      nei_g{none, none, none, b, a};
  auto add = [&](const std::vector<uint32_t>& ring, const std::vector<uint32_t>& nei) {
    m.polys.push_back(navmesh::Poly{.first = static_cast<uint32_t>(m.idx.size()),
                                    .n = static_cast<uint8_t>(ring.size()), .ground = true});
    m.idx.insert(m.idx.end(), ring.begin(), ring.end());
    m.nei.insert(m.nei.end(), nei.begin(), nei.end());
  };
  add(ring_s, nei_s);
  if (b_first) add(ring_b, nei_b), add(ring_a, nei_a);
  else add(ring_a, nei_a), add(ring_b, nei_b);
  add(ring_g, nei_g);
  m.tile_first = {0, 4};
  return std::make_shared<const navmesh::NavMesh>(std::move(m));
}

TEST(QuerySearch, EqualWaysAreDecidedByThePolygonIndex) {
  for (bool b_first : {false, true}) {
    const NavQuery q = build(diamond(b_first));
    SearchState s;
    begin_search(s, q, PolyPoint{.poly = 0, .pos = {1, 0, 2}}, PolyPoint{.poly = 3, .pos = {5, 0, 2}}, {},
                 AVOID_RADIUS_M);
    const PathResult r = find_path(s, q, 100);
    ASSERT_EQ(r.outcome, SearchOutcome::Found);
    EXPECT_EQ(entered(r), (std::vector<uint32_t>{1, 3})) << b_first;
    // Through A the crossings' midpoints lie below z = 2, through B above it.
    EXPECT_EQ(r.path[0].a[2] + r.path[0].b[2] < 4, !b_first);
    EXPECT_EQ(r.expansions, 4u);
  }
}

}  // namespace
}  // namespace query
