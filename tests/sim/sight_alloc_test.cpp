// A sight query and a segment query allocate nothing once their thread has warmed up: this program counts the
// allocations of the asking.
#include <gtest/gtest.h>

#include "sim/level_obstacles.h"
#include "sim/segment_queries.h"
#include "support/counting_new.h"
#include "support/demo_level_queries.h"

namespace sim {
namespace {

// Through the hull, the house, the walls and across the open: every path of the queries.
std::vector<std::pair<Vec3, Vec3>> demo_lines() {
  return {
      {testing::demo_point(5, {0, 1, -8}), testing::demo_point(5, {0, 1, 8})},
      {testing::demo_point(4, {-10, 3.15f, 0}), testing::demo_point(4, {10, 3.15f, 0})},
      {testing::demo_point(0, {0, 1.5f, -10}), testing::demo_point(0, {0, 1.5f, 10})},
      {testing::demo_point(2, {0, 1, -10}), testing::demo_point(2, {0, 1, 10})},
      {testing::demo_point(0, {-40, 2, -40}), testing::demo_point(5, {0, 5, 40})},
  };
}

TEST(SightAllocations, NoneAfterWarmUp) {
  gamemaker::TempFolder game;
  ASSERT_TRUE(gamemaker::make_demo_game(game.path()));
  auto level = testing::load_demo_level(game);
  ASSERT_NE(level, nullptr);
  const std::vector<std::pair<Vec3, Vec3>> lines = demo_lines();
  int blocked = 0;
  for (const auto& [a, b] : lines) blocked += sight_blocked(*level, a, b);  // warm-up
  const uint64_t allocations = counting_new::allocations_of([&] {
    for (int round = 0; round < 50; ++round) {
      for (const auto& [a, b] : lines) blocked += sight_blocked(*level, a, b);
    }
  });
  EXPECT_EQ(allocations, 0u);
  EXPECT_GT(blocked, 0);
}

TEST(SegmentAllocations, NoneAfterWarmUp) {
  gamemaker::TempFolder game;
  ASSERT_TRUE(gamemaker::make_demo_game(game.path()));
  auto level = testing::load_demo_level(game);
  ASSERT_NE(level, nullptr);
  const std::vector<std::pair<Vec3, Vec3>> lines = demo_lines();
  int blocked = 0;
  for (const auto& [a, b] : lines) blocked += segment_blocked(*level, a, b);  // warm-up
  const uint64_t allocations = counting_new::allocations_of([&] {
    for (int round = 0; round < 50; ++round) {
      for (const auto& [a, b] : lines) blocked += segment_blocked(*level, a, b);
    }
  });
  EXPECT_EQ(allocations, 0u);
  EXPECT_GT(blocked, 0);
}

}  // namespace
}  // namespace sim
