// The bots' probes per second on the demo level, each kind: free lines of a few to a few hundred metres (over the
// plain, into hills and through the solid things), floor heights under the roofs and in the open, ground heights,
// and passages to targets near the cottage and in the open. Points are drawn once from a fixed seed.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bots/api/probes.h"
#include "gamemaker/demo_level.h"

namespace {

using sim::Vec3;

// Points round the demo level's solid things (600 to 850 on x, 580 to 700 on z) and across its hills.
std::vector<Vec3> points(int count, uint32_t seed, float near_share) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0, 1), near_x(580, 860), near_z(570, 710), far(100, 1950), up(0.5f, 8);
  std::vector<Vec3> out;
  for (int i = 0; i < count; ++i) {
    const bool near = unit(rng) < near_share;
    const float x = near ? near_x(rng) : far(rng), z = near ? near_z(rng) : far(rng);
    out.push_back(Vec3{x, 20 + up(rng), z});
  }
  return out;
}

void BM_FreeDistance(benchmark::State& state) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  const std::vector<Vec3> from = points(256, 1, 0.7f), to = points(256, 2, 0.7f);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bot_api::free_distance(level, from[i % 256], to[(i * 7) % 256]));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreeDistance);

void BM_FloorHeight(benchmark::State& state) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  const std::vector<Vec3> at = points(256, 3, 0.8f);
  size_t i = 0;
  for (auto _ : state) {
    const Vec3 p = at[i % 256];
    benchmark::DoNotOptimize(bot_api::floor_height(level, p.x, p.z, p.y + 10));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloorHeight);

void BM_GroundHeight(benchmark::State& state) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  const std::vector<Vec3> at = points(256, 4, 0.5f);
  size_t i = 0;
  for (auto _ : state) {
    const Vec3 p = at[i % 256];
    benchmark::DoNotOptimize(bot_api::ground_height(level, p.x, p.z));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundHeight);

void BM_ProbePassage(benchmark::State& state) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  const std::vector<Vec3> from = points(256, 5, 0.9f), to = points(256, 6, 0.9f);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bot_api::probe_passage(level, from[i % 256], to[(i * 5) % 256]));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProbePassage);

}  // namespace
