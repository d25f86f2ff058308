// The navigation grids of the 2 km demo level, cold (nothing kept between runs): the generated grid of each kind
// and the tank grid from the level's tank path map, with one marking worker and with one per processor. The
// path map is read once, as the level's slot keeps it. Reported in ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gamemaker/demo_level.h"
#include "nav/navgen/navgen.h"

namespace {

void BM_TerrainPass(benchmark::State& state, navgen::AgentKind kind) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  const navgen::NavgenSettings settings = navgen::settings(level, kind);
  const auto workers = state.range(0) == 0 ? navgen::processor_count() : static_cast<uint64_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(navgen::terrain_pass(level, settings, workers));
}
BENCHMARK_CAPTURE(BM_TerrainPass, infantry, navgen::AgentKind::Infantry)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TerrainPass, tank, navgen::AgentKind::Tank)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_TankGrid(benchmark::State& state) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  const auto map = navgen::pathmap(level, navgen::AgentKind::Tank);
  if (!map) std::abort();
  const auto workers = state.range(0) == 0 ? navgen::processor_count() : static_cast<uint64_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(navgen::generate(level, *map, workers));
}
BENCHMARK(BM_TankGrid)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
