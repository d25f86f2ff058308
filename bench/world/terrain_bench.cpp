// Ground queries per second on one core over the demo terrain at 1024 samples a side: exact heights, the
// ground interface (exact plus wrapped fallback), the wrapped sampler, and segment casts of projectile length.
// Each benchmark also reports heap allocations per query, which must stay 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "gamemaker/level_ground.h"
#include "gamemaker/terrain_writer.h"
#include "world/terrain.h"

namespace {
std::atomic<uint64_t> allocations{0};
}  // namespace

// Every heap allocation of the program is counted; the queries are measured for it outside the timed loops,
// because the benchmark library allocates between runs.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // new is replaced too: malloc and free do pair up
#endif
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const world::World& demo_world() {
  static const world::World w = [] {
    gamemaker::DemoTerrain demo{.world_size = 2048, .res = 1024};
    auto bytes = gamemaker::heightmap_bytes(demo.res, demo.world_size, demo.y_scale,
                                            [&](double x, double z) { return gamemaker::demo_height_m(demo, x, z); });
    auto map = terrain::read_heightmap(bytes);
    world::World out;
    out.world_size = demo.world_size;
    out.res = map->res;
    out.heightmap = std::move(map->samples);
    out.water_level = demo.water_level;
    return out;
  }();
  return w;
}

// Query points spread over the level; `outside` of them lie beyond the height grid.
std::vector<std::pair<float, float>> points(size_t count, float outside_share) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> inside(0, 2046), beyond(2046, 2400), unit(0, 1);
  std::vector<std::pair<float, float>> out(count);
  for (auto& p : out) p = unit(rng) < outside_share ? std::pair{beyond(rng), inside(rng)} : std::pair{inside(rng), inside(rng)};
  return out;
}

// Runs `query` over 4096 inputs and reports the allocations it made per call.
template <class Query>
void report(benchmark::State& state, Query query) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  uint64_t before = allocations.load();
  for (size_t i = 0; i < 4096; ++i) benchmark::DoNotOptimize(query(i));
  state.counters["allocs_per_query"] = static_cast<double>(allocations.load() - before) / 4096;
}

void BM_HeightAt(benchmark::State& state) {
  const auto& w = demo_world();
  auto pts = points(4096, 0);
  auto query = [&](size_t i) { return terrain::height_at(w, pts[i & 4095].first, pts[i & 4095].second); };
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(query(i++));
  report(state, query);
}
BENCHMARK(BM_HeightAt);

void BM_GroundHeightNormal(benchmark::State& state) {
  const auto& w = demo_world();
  const world::Ground& ground = w;
  auto pts = points(4096, 0.1f);
  auto query = [&](size_t i) { return ground.height_normal(pts[i & 4095].first, pts[i & 4095].second); };
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(query(i++));
  report(state, query);
}
BENCHMARK(BM_GroundHeightNormal);

void BM_HeightNormalWrapped(benchmark::State& state) {
  const auto& w = demo_world();
  auto pts = points(4096, 0.5f);
  auto query = [&](size_t i) { return terrain::height_normal_wrapped(w, pts[i & 4095].first, pts[i & 4095].second); };
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(query(i++));
  report(state, query);
}
BENCHMARK(BM_HeightNormalWrapped);

// Segments of `length` metres from 2 to 40 m above the ground, pointing down at 10 to 60 degrees.
void BM_CastSegment(benchmark::State& state) {
  const auto& w = demo_world();
  const world::GroundCast& cast = w;
  auto length = static_cast<float>(state.range(0));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(20, 2020), up(2, 40), angle(0, 6.2831853f), dip(0.17f, 1.05f);
  std::vector<std::pair<base::Vec3f, base::Vec3f>> segs(4096);
  for (auto& [s, d] : segs) {
    float x = pos(rng), z = pos(rng), a = angle(rng), p = dip(rng);
    s = {x, static_cast<float>(terrain::height_at(w, x, z)->height_m) + up(rng), z};
    d = {length * std::cos(p) * std::cos(a), -length * std::sin(p), length * std::cos(p) * std::sin(a)};
  }
  auto query = [&](size_t i) { return cast.segment_hit(segs[i & 4095].first, segs[i & 4095].second); };
  size_t i = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    auto hit = query(i++);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  report(state, query);
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CastSegment)->Arg(10)->Arg(40)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
