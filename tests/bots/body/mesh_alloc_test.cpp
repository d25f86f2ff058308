// The mesh's way search allocates nothing once its workspace and the caller's list have grown to their most: this
// program counts the allocations of searches that finish at once, searches sliced over ticks through the queue, a
// job replaced by another goal, starts off the mesh with and without their height, a detour onto the goal's
// island, a goal moved onto the start's, avoid points with their retry, tolls and way notes; and of the graph's
// point questions.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "bots/body/find_way.h"
#include "nav/query/square_mesh.h"
#include "support/counting_new.h"

namespace nav {
namespace {

using body::GroundPoint;
using body::WayResult;
using body::WorldPoint;

// 64 × 64 squares of 2 m with walls every 8 rows, gaps at alternate ends, and a small island of four squares
// in the far corner that a gap of two squares parts from the rest.
NavQuery winding_with_island() {
  std::set<query_tests::Cell> holes;
  for (uint32_t wall = 8, n = 0; wall < 56; wall += 8, ++n) {
    for (uint32_t c = 0; c < 64; ++c) {
      if (n % 2 == 0 ? c < 60 : c >= 4) holes.insert({c, wall});
    }
  }
  for (uint32_t r = 56; r < 64; ++r) {
    for (uint32_t c = 56; c < 64; ++c) {
      const bool island = r >= 60 && c >= 60;
      if (!island) holes.insert({c, r});
    }
  }
  return query::build(query_tests::square_mesh(64, 64, {.square_m = 2, .per_tile = 8}, holes).mesh);
}

bool accept_all_but_the_middle(const body::AreaFilter&, GroundPoint p) { return p[0] < 60 || p[0] > 68; }

TEST(WayAllocations, NoneOnTheMeshOnceTheWorkspaceHasGrown) {
  const MeshGraph graph(winding_with_island());
  graph.note_segment({21, 0, 3}, {23, 0, 3});  // the notes' list is walked by every search
  body::WayWorkspace ws;
  auto tolls = std::make_shared<body::Tolls>();
  for (uint32_t p = 0; p < 40; p += 3) tolls->push_back({p, 500});
  ws.nav.tolls = tolls;
  std::vector<WorldPoint> way;
  std::vector<GroundPoint> ground;
  const GroundPoint avoid[] = {{30, 30}, {100, 100}};
  const body::AreaFilter filter{.test = accept_all_but_the_middle, .data = 5};
  uint64_t tick = 0;
  int ways = 0;
  const auto round = [&] {
    for (uint64_t key = 0; key < 4; ++key) {
      // Long ones wait in the queue; each is asked again tick by tick until it answers.
      for (int asked = 0; asked < 30; ++asked) {
        ++tick;
        const body::WayRequest r{.tick = tick, .key = key, .goal = {2.0f * float(key) + 1, 111}, .avoid = avoid};
        if (graph.find_path_from_point(ws, r, {1, 0.5f, 1}, way) != WayResult::Pending) break;
      }
      ways += way.empty() ? 0 : 1;
      ++tick;
      // From off the mesh, with and without a height; onto the island by a detour; a goal moved off the island;
      // a goal in an avoid disc, retried without it; a job replaced by another goal.
      const body::WayRequest detour{.tick = tick, .key = 7, .goal = {1, 1}, .filter = filter, .allow_detour = true};
      ways += graph.find_path_from_point(ws, detour, {123, 0.2f, 123}, way) == WayResult::Way;
      ways += graph.find_path(ws, detour, {123, 123}, ground) == WayResult::Way;
      const body::WayRequest moved{.tick = tick, .key = 8, .goal = {123, 123}};
      ways += graph.find_path(ws, moved, {105, 113}, ground) == WayResult::Way;
      const body::WayRequest into{.tick = tick, .key = 9, .goal = {31, 31}, .avoid = avoid};
      ways += graph.find_path_from_point(ws, into, {1, 3, 20}, way) == WayResult::Way;
      const body::WayRequest replaced{.tick = tick, .key = key, .goal = {5, 127}};
      (void)graph.find_path(ws, replaced, {1, 1}, ground);
    }
  };
  round();
  round();
  const uint64_t allocations = counting_new::allocations_of(round);
  EXPECT_EQ(allocations, 0u);
  EXPECT_GT(ways, 0);
}

// The graph's point questions a walking body asks every tick, on and off the mesh, with and without heights.
TEST(WayAllocations, NoneInTheMeshGraphsPointQuestions) {
  const MeshGraph graph(winding_with_island());
  const body::DistanceField field = graph.flood_from(1, 1, 10);
  const WorldPoint points[] = {{1, 0, 1}, {1, 3, 1}, {1, -2, 1}, {123, 0.5f, 123}, {-5, 0, 3}, {60, 0, 17}};
  uint64_t answers = 0;
  const auto ask = [&] {
    for (const WorldPoint& p : points) {
      for (const WorldPoint& q : points) {
        answers += graph.island_at(p[0], p[2]).value_or(0) + graph.island_at_point(p).value_or(0);
        answers += graph.nearest_island(p[0], p[2]).value_or(0) + graph.island_size(1);
        answers += graph.cell_flag(p[0], p[2]) + graph.reach({p[0], p[2]}, {q[0], q[2]});
        answers += graph.reach_from_point(p, {q[0], q[2]}) + graph.reach_toward_from_point(p, {q[0], q[2]}, 3);
        answers += graph.reach_toward({p[0], p[2]}, {q[0], q[2]}, 3) + graph.link_between(p, q);
        answers += graph.field_value(field, p[0], p[2]).has_value();
      }
    }
  };
  ask();
  EXPECT_EQ(counting_new::allocations_of(ask), 0u);
  EXPECT_GT(answers, 0u);
}

}  // namespace
}  // namespace nav
