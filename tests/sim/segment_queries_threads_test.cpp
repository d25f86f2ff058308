// Many threads asking segment and sight queries of a freshly loaded demo level at once, so that their first
// calls race to build the static obstacles and the grid: every answer equals the one-thread answer.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "sim/level_obstacles.h"
#include "sim/segment_queries.h"
#include "support/demo_level_queries.h"

namespace sim {
namespace {

struct Query {
  Vec3 a, b;
};

std::vector<Query> queries_around_the_meshes(size_t count) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> x(570, 790), z(570, 710), up(0.3f, 8);
  std::vector<Query> out;
  for (size_t i = 0; i < count; ++i) {
    Vec3 a{x(rng), 0, z(rng)}, b{x(rng), 0, z(rng)};
    a.y = static_cast<float>(gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, a.x, a.z)) + up(rng);
    b.y = static_cast<float>(gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, b.x, b.z)) + up(rng);
    out.push_back({a, b});
  }
  return out;
}

TEST(SegmentQueriesThreads, FirstBuildRacedByManyThreadsGivesTheOneThreadAnswers) {
  gamemaker::TempFolder game;
  ASSERT_TRUE(gamemaker::make_demo_game(game.path()));
  const std::vector<Query> queries = queries_around_the_meshes(400);

  auto reference = testing::load_demo_level(game);
  ASSERT_NE(reference, nullptr);
  std::vector<char> segment(queries.size()), sight(queries.size());
  size_t blocked = 0, seen = 0;
  for (size_t i = 0; i < queries.size(); ++i) {
    segment[i] = segment_blocked(*reference, queries[i].a, queries[i].b);
    sight[i] = sight_blocked(*reference, queries[i].a, queries[i].b);
    blocked += segment[i];
    seen += !sight[i];
  }
  // The sample mixes both answers, so a query that always says one thing would fail below.
  EXPECT_GT(blocked, 20u);
  EXPECT_GT(seen, 20u);

  for (int round = 0; round < 3; ++round) {
    auto level = testing::load_demo_level(game);
    ASSERT_NE(level, nullptr);
    constexpr int THREADS = 8;
    std::atomic<int> ready{0};
    std::atomic<size_t> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
      threads.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < THREADS) std::this_thread::yield();
        for (size_t k = 0; k < queries.size(); ++k) {
          size_t i = (k + static_cast<size_t>(t) * 53) % queries.size();
          bool s = t % 2 == 0 ? segment_blocked(*level, queries[i].a, queries[i].b)
                              : sight_blocked(*level, queries[i].a, queries[i].b);
          if (s != static_cast<bool>(t % 2 == 0 ? segment[i] : sight[i])) wrong.fetch_add(1);
        }
      });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0u) << "round " << round;
    EXPECT_EQ(static_obstacles(*level)->size(), static_obstacles(*reference)->size());
  }
}

}  // namespace
}  // namespace sim
