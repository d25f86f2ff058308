// The grid's way search allocates nothing once its workspace and the caller's list have grown to their most:
// this program counts the allocations of searches that finish at once, searches sliced over ticks through the
// queue, a job replaced by another goal, avoid points with their retry and moved starts and goals.
#include <gtest/gtest.h>

#include "bots/body/grid_graph.h"
#include "bots/body/grid_plan.h"
#include "support/counting_new.h"

namespace paths {
namespace {

TEST(WayAllocations, NoneOnTheGridOnceTheWorkspaceHasGrown) {
  std::vector<std::string> rows(128, std::string(128, '.'));
  for (size_t wall = 8, n = 0; wall < 128; wall += 8, ++n) {
    for (size_t c = 0; c < 128; ++c) {
      if (!(n % 2 == 0 ? c >= 124 : c < 4)) rows[wall][c] = '#';
    }
  }
  const GridGraph g = grid_tests::coarse_graph(rows);
  body::WayWorkspace ws;
  std::vector<GroundPoint> way;
  const GroundPoint avoid[] = {{30, 30}, {100, 255}};
  uint64_t tick = 0;
  int ways = 0;
  const auto round = [&] {
    for (uint64_t key = 0; key < 6; ++key) {
      // Long ones wait in the queue; each is asked again tick by tick until it answers.
      for (int asked = 0; asked < 20; ++asked) {
        ++tick;
        const body::WayRequest r{.tick = tick, .key = key, .goal = {2.0f * float(key) + 1, 255}, .avoid = avoid};
        if (g.find_path(ws, r, {1, 1}, way) != body::WayResult::Pending) break;
      }
      ways += way.empty() ? 0 : 1;
      const body::WayRequest near{.tick = tick, .key = 9, .goal = {31, 31}, .avoid = avoid, .keep_goal = true};
      // A goal inside an avoid disc: the first search runs dry over the whole grid and waits in the queue.
      (void)g.find_path(ws, near, {17, 33}, way);
      const body::WayRequest replaced{.tick = tick, .key = key, .goal = {255, 255}};
      (void)g.find_path(ws, replaced, {1, 1}, way);
    }
  };
  round();
  const uint64_t allocations = counting_new::allocations_of(round);
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(ways, 12);
}

}  // namespace
}  // namespace paths
