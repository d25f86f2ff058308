// A sight query allocates nothing once its thread has warmed up: this program counts every allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "demo_level_queries.h"
#include "sim/level_obstacles.h"
#include "sim/segment_queries.h"

namespace {
std::atomic<uint64_t> allocations{0};
}

void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace sim {
namespace {

TEST(SightAllocations, NoneAfterWarmUp) {
  gamemaker::TempFolder game;
  ASSERT_TRUE(gamemaker::make_demo_game(game.path()));
  auto level = testing::load_demo_level(game);
  ASSERT_NE(level, nullptr);
  // Through the hull, the house, the walls and across the open: every path of the query.
  std::vector<std::pair<Vec3, Vec3>> lines = {
      {testing::demo_point(5, {0, 1, -8}), testing::demo_point(5, {0, 1, 8})},
      {testing::demo_point(4, {-10, 3.15f, 0}), testing::demo_point(4, {10, 3.15f, 0})},
      {testing::demo_point(0, {0, 1.5f, -10}), testing::demo_point(0, {0, 1.5f, 10})},
      {testing::demo_point(2, {0, 1, -10}), testing::demo_point(2, {0, 1, 10})},
      {testing::demo_point(0, {-40, 2, -40}), testing::demo_point(5, {0, 5, 40})},
  };
  int blocked = 0;
  for (const auto& [a, b] : lines) blocked += sight_blocked(*level, a, b);  // warm-up
  uint64_t before = allocations.load();
  for (int round = 0; round < 50; ++round) {
    for (const auto& [a, b] : lines) blocked += sight_blocked(*level, a, b);
  }
  EXPECT_EQ(allocations.load(), before);
  EXPECT_GT(blocked, 0);
}

}  // namespace
}  // namespace sim
