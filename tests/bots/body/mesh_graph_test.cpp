// The query world as the bots' path graph, over meshes of 2 m squares: islands and walkable spots, straight
// reaches with and without a skip, distance fields, the way notes and their charge on a search, the jump-link
// test and the island's nearby centres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include "bots/body/mesh_graph.h"
#include "nav/query/square_mesh.h"

namespace query {
namespace {

using nav::apply_notes;
using nav::MeshGraph;
using nav::quantise_field;

using query_tests::Cell;
using query_tests::square_mesh;

// Six columns, two rows, one 32 m tile: the left island is (0, 0), (1, 0), (0, 1), (1, 1); the right one (3, 0),
// (4, 0), (5, 0), (4, 1), (5, 1); (2, 0), (2, 1) and (3, 1) are holes.
query_tests::SquareMesh two_islands() { return square_mesh(6, 2, false, {{2, 0}, {2, 1}, {3, 1}}); }

TEST(MeshGraph, IslandsAndWalkableSpots) {
  const MeshGraph g(build(two_islands().mesh));
  EXPECT_EQ(g.island_at(1, 1), 1u);
  EXPECT_EQ(g.island_at(9, 1), 2u);
  EXPECT_EQ(g.island_at(5, 3), 0u) << "inside the square, on no polygon";
  EXPECT_EQ(g.island_at(32, 1), std::nullopt);
  EXPECT_EQ(g.island_at(-0.5f, 1), std::nullopt);
  EXPECT_TRUE(g.cell_flag(1, 1));
  EXPECT_FALSE(g.cell_flag(5, 3));
  EXPECT_TRUE(g.cell_flag(40, 1)) << "outside counts as open";
  EXPECT_EQ(g.island_size(1), 4u);  // 16 m² in 2 m cells
  EXPECT_EQ(g.island_size(2), 5u);
  EXPECT_EQ(g.island_size(0), 0u);
  EXPECT_EQ(g.island_size(3), 0u);
  EXPECT_EQ(g.nearest_island(5, 3), 1u);     // (1, 1) lies 1 m away, (3, 0) 1.41 m
  EXPECT_EQ(g.nearest_island(7.5f, 3), 2u);  // (4, 1) lies 0.5 m away
  EXPECT_EQ(g.nearest_island(200, 200), std::nullopt);
  EXPECT_EQ(g.islands_near(5, 3, 2), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(g.island_at_point({1, 0.5f, 1}), 1u);
  EXPECT_EQ(g.island_at_point({9, 9, 1}), 2u) << "no polygon within the height window: the ground point decides";
}

// The kept-list form of the islands near a point gives the islands of the nearest-first polygon list in the order
// of their first polygon there, whatever the list held before, on meshes of one and of many tiles.
TEST(MeshGraph, IslandsNearFillTheCallersListInTheOrderOfTheirNearestPolygon) {
  // Eight columns, four rows: holes in columns 2 and 5 make three islands side by side.
  std::set<Cell> holes;
  for (uint32_t row = 0; row < 4; ++row) holes.insert({2, row}), holes.insert({5, row});
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  struct Ask {
    float x, z, radius;
  };
  const Ask asks[] = {{1, 1, 1},   {5, 3, 2},    {5, 3, 40},  {11, 1, 3},  {11, 7, 9},   {6.5f, 4, 4},
                      {15, 7, 11}, {-3, -3, 30}, {100, 1, 5}, {7, 3, nan}, {nan, 3, 10}, {9, 5, inf},
                      {9, 5, -1},  {4.99f, 1, 0}};
  for (const bool tiled : {false, true}) {
    const MeshGraph g(build(square_mesh(8, 4, tiled, holes).mesh));
    const NavQuery& q = g.query();
    std::vector<uint32_t> kept{77, 78, 79};
    for (const Ask& a : asks) {
      std::vector<uint32_t> want;
      for (const NearPoly& near : polys_near(q, a.x, a.z, a.radius, ALL))
        if (std::find(want.begin(), want.end(), q.island[near.poly]) == want.end()) want.push_back(q.island[near.poly]);
      g.islands_near(a.x, a.z, a.radius, kept);
      EXPECT_EQ(kept, want) << a.x << " " << a.z << " r " << a.radius << (tiled ? " tiled" : "");
      EXPECT_EQ(g.islands_near(a.x, a.z, a.radius), want);
    }
    g.islands_near(5, 3, 40, kept);
    EXPECT_EQ(kept.size(), 3u) << "every island within 40 m";
    g.islands_near(7, 1, 6, kept);  // the middle island; the left one 3 m away, the right one 5 m
    EXPECT_EQ(kept, (std::vector<uint32_t>{q.island[*locate(q, 7, 1)], q.island[*locate(q, 1, 1)],
                                           q.island[*locate(q, 15, 1)]}));
  }
}

TEST(MeshGraph, StraightReaches) {
  const MeshGraph g(build(two_islands().mesh));
  EXPECT_TRUE(g.reach({1, 1}, {1, 3}));
  EXPECT_FALSE(g.reach({1, 1}, {9, 1})) << "across the hole";
  EXPECT_TRUE(g.reach({-1, 1}, {-1, 1})) << "no length";
  EXPECT_FALSE(g.reach({-1, 1}, {1, 1})) << "from off the mesh";
  EXPECT_TRUE(g.reach_toward({1, 1}, {9, 1}, 8)) << "nothing left beyond the skip";
  EXPECT_TRUE(g.reach_toward({-50, 1}, {9, 1}, 100));
  EXPECT_TRUE(g.reach_toward({1, 1}, {9, 1}, 6.5f)) << "from (7.5, 1) on the right island";
  EXPECT_FALSE(g.reach_toward({1, 1}, {9, 1}, 2));
  EXPECT_TRUE(g.reach_from_point({7, 0.2f, 1}, {11, 3}));
  EXPECT_FALSE(g.reach_from_point({1, 0.2f, 1}, {11, 3}));
  EXPECT_FALSE(g.reach_toward_from_point({1, 0.2f, 1}, {9, 1}, 100)) << "a located start walks without a skip";
  EXPECT_TRUE(g.reach_toward_from_point({1, 9, 1}, {9, 1}, 100)) << "an unlocated one skips as from the ground";
}

TEST(MeshGraph, DistanceFieldsAreCostsInFifthsOfAMetre) {
  const MeshGraph g(build(two_islands().mesh));
  const body::DistanceField field = g.flood_from(1, 1, 0);
  // The left island: (0, 0) 0; (1, 0) 100 cm; (0, 1) 100 cm; (1, 1) 100 + 141 cm.
  ASSERT_EQ(field.size(), 9u);
  EXPECT_EQ(field[0], 0);
  EXPECT_EQ(field[1], 5);
  EXPECT_EQ(field[g.query().mesh->tile_first[1] - 1], body::FIELD_UNREACHED);
  EXPECT_EQ(g.field_value(field, 3, 1), 1.0f);
  EXPECT_EQ(g.field_value(field, 9, 1), std::nullopt) << "the other island is not reached";
  EXPECT_EQ(g.descend_field(field, 3, 1, 0), std::nullopt) << "the mesh never walks down a field";
  EXPECT_EQ(quantise_field(std::vector<uint32_t>{0, 19, 39, 40, 2000000, NO_WAY}, 20),
            (body::DistanceField{0, 0, 1, 2, 0xFFFE, 0xFFFF}));
}

TEST(MeshGraph, NotesMergeWithinAMetreAndStopAtTheirCaps) {
  const MeshGraph g(build(two_islands().mesh));
  const auto& notes = g.query().notes->notes;
  // Each note lies 1 m along its segment.
  g.note_segment({0, 0, 0}, {0, 0, 10});
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].x, 0);
  EXPECT_EQ(notes[0].z, 1);
  for (int i = 0; i < 4; ++i) g.note_segment({0.5f, 0, 0}, {0.5f, 0, 10});  // 0.5 m away: the same note
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].count, MAX_NOTE_COUNT);
  g.note_segment({5, 2, 5}, {5, 2, 5.5f});  // shorter than 1 m: its end
  EXPECT_EQ(notes.back().z, 5.5f);
  EXPECT_EQ(notes.back().y, 2);
  g.note_segment({0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0});
  EXPECT_EQ(notes.size(), 2u) << "an endless segment leaves no note";
  for (int i = 0; notes.size() < MAX_WAY_NOTES; ++i) g.note_segment({100.0f + 2 * i, 0, 0}, {100.0f + 2 * i, 0, 5});
  g.note_segment({-50, 0, 0}, {-50, 0, 5});
  EXPECT_EQ(notes.size(), MAX_WAY_NOTES) << "the 513th note is not stored";
}

TEST(MeshGraph, NotesChargeThePolygonsRoundThemTwentyMetresPerCount) {
  const auto m = square_mesh(3, 2, false);
  const MeshGraph g(build(m.mesh));
  SearchState s;
  const PolyPoint start{.poly = m.poly.at({0, 0}), .pos = {1, 0, 1}}, goal{.poly = m.poly.at({2, 0}), .pos = {5, 0, 1}};
  g.note_segment({3, 0, -0.5f}, {3, 0, 5});  // the note at (3, 0.5), twice
  g.note_segment({3, 0, -0.5f}, {3, 0, 5});
  g.note_segment({3, 3, 2.5f}, {3, 3, 5});  // at (3, 3.5), 3 m above the squares: charges nothing
  begin_search(s, g.query(), start, goal, {}, AVOID_RADIUS_M);
  apply_notes(g.query(), s);
  // Within 1 m of (3, 0.5): (1, 0) itself and (0, 0) and (2, 0) at exactly 1 m; (1, 1) lies 1.5 m away.
  std::vector<uint32_t> charged(s.extra.size());
  for (size_t p = 0; p < s.extra.size(); ++p) charged[p] = s.extra[p].stamp == s.generation ? s.extra[p].cost : 0;
  EXPECT_EQ(charged, (std::vector<uint32_t>{4000, 4000, 4000, 0, 0, 0}));
}

TEST(MeshGraph, JumpLinksBetweenPoints) {
  using K = navmesh::LinkKind;
  auto graph = [](K kind) {
    const navmesh::Link link{.a = 0, .b = 1, .from = {1.9f, 0, 1}, .to = {4.1f, 0, 1}, .kind = kind};
    return std::make_unique<MeshGraph>(build(square_mesh(3, 1, false, {{1, 0}}, {link}).mesh));
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto jump = graph(K::Jump);
  struct Case {
    body::WorldPoint a, b;
    bool want;
  };
  for (const Case& c : {Case{{1.5f, 0, 1}, {4.1f, 0, 1}, true}, Case{{1.5f, 0, 1}, {4.39f, 0, 1}, true},
                        Case{{1.5f, 0, 1}, {4.4f, 0, 1}, false},   // 0.3 m from the landing: not strictly less
                        Case{{1.5f, 0, 1}, {4.1f, 0.49f, 1}, true}, Case{{1.5f, 0, 1}, {4.1f, 0.5f, 1}, false},
                        Case{{0.71f, 0, 1}, {4.1f, 0, 1}, true}, Case{{0.7f, 0, 1}, {4.1f, 0, 1}, false},
                        Case{{1.5f, 0.59f, 1}, {4.1f, 0, 1}, true}, Case{{1.5f, 0.6f, 1}, {4.1f, 0, 1}, false},
                        Case{{1.5f, 0, 1}, {4.1f, nan, 1}, false}}) {
    EXPECT_EQ(jump->link_between(c.a, c.b), c.want) << c.a[0] << "," << c.a[1] << " -> " << c.b[0] << "," << c.b[1];
  }
  EXPECT_FALSE(graph(K::Drop)->link_between({1.5f, 0, 1}, {4.1f, 0, 1})) << "only jump links count";
}

TEST(MeshGraph, NearbyCentresOnThePointsIsland) {
  const MeshGraph g(build(two_islands().mesh));
  using P = body::WorldPoint;
  // The left island's centres within 3 m of (1, 0.2, 1), nearest first; the right island is farther.
  EXPECT_EQ(g.nearby_on_island({1, 0.2f, 1}, 3, 3), (std::vector<P>{{1, 0, 1}, {3, 0, 1}, {1, 0, 3}}));
  EXPECT_EQ(g.nearby_on_island({1, 0.2f, 1}, 3, 10).size(), 4u);
  // From (3.9, 0, 1): (1, 0) 0.9 m, (1, 1) 2.19 m, (0, 0) 2.9 m; (0, 1) lies 3.52 m away, and the centre of (3, 0)
  // 3.1 m away but on the other island.
  EXPECT_EQ(g.nearby_on_island({3.9f, 0, 1}, 3.5f, 10), (std::vector<P>{{3, 0, 1}, {3, 0, 3}, {1, 0, 1}}));
  EXPECT_TRUE(g.nearby_on_island({1, 9, 1}, 3, 10).empty()) << "no polygon at that height";
}

// Bots of both sides note failed segments while others begin searches: every note lands once, under the lock.
TEST(MeshGraphThreads, NotesTakenFromManyThreadsAtOnce) {
  const auto m = square_mesh(3, 2, false);
  const MeshGraph g(build(m.mesh));
  {
    std::vector<std::jthread> bots;
    for (int t = 0; t < 4; ++t) {
      bots.emplace_back([&, t] {
        SearchState s;
        for (int i = 0; i < 100; ++i) {
          g.note_segment({100.0f + 2 * i, 0, 10.0f * t}, {100.0f + 2 * i, 0, 10.0f * t + 5});
          g.note_segment({3, 0, -0.5f}, {3, 0, 5});  // one shared place
          begin_search(s, g.query(), PolyPoint{.poly = 0, .pos = {1, 0, 1}}, PolyPoint{.poly = 2, .pos = {5, 0, 1}},
                       {}, AVOID_RADIUS_M);
          apply_notes(g.query(), s);
        }
      });
    }
  }
  const auto& notes = g.query().notes->notes;
  ASSERT_EQ(notes.size(), 401u);
  size_t shared = 0;
  for (const WayNote& n : notes) shared += n.x == 3 && n.z == 0.5f && n.count == MAX_NOTE_COUNT;
  EXPECT_EQ(shared, 1u);
}

// Cover points round a point: only those on its island and within 4 m of its height, nearest first, at most the
// count asked for; none when the point is on no polygon.
TEST(MeshGraph, CoverNearTakesThePointsIslandNearestFirst) {
  const query_tests::SquareMesh m = two_islands();
  const MeshGraph g(build(m.mesh));
  const uint32_t left = *locate(g.query(), 1, 1), right = *locate(g.query(), 9, 1);
  auto point = [](float x, float y, float z, uint32_t poly, uint8_t low) {
    return cover::CoverPoint{.pos = {x, y, z}, .poly = poly, .low = low};
  };
  const cover::CoverPoints points = cover::index({point(3, 0, 1, left, 1), point(1, 0, 3, left, 2),
                                                  point(0.5f, 0, 0.5f, left, 3), point(7, 0, 1, right, 4),
                                                  point(2, 5, 2, left, 5), point(1, 0, 1.5f, left, 6)},
                                                 1);
  auto lows = [](const std::vector<cover::CoverPoint>& v) {
    std::vector<int> out;
    for (const auto& c : v) out.push_back(c.low);
    return out;
  };
  EXPECT_EQ(lows(g.cover_near(points, {1, 0.5f, 1}, 10, 10)), (std::vector<int>{6, 3, 1, 2}));
  EXPECT_EQ(lows(g.cover_near(points, {1, 0.5f, 1}, 10, 2)), (std::vector<int>{6, 3}));
  EXPECT_EQ(lows(g.cover_near(points, {1, 0.5f, 1}, 2, 10)), (std::vector<int>{6, 3, 1, 2})) << "2 m inclusive";
  EXPECT_EQ(lows(g.cover_near(points, {9, 0.5f, 1}, 10, 10)), (std::vector<int>{4}));
  EXPECT_TRUE(g.cover_near(points, {20, 0.5f, 20}, 30, 10).empty()) << "on no polygon";
  EXPECT_TRUE(g.cover_near(cover::index({}, 0), {1, 0.5f, 1}, 10, 10).empty());
}

}  // namespace
}  // namespace query
