// The demo level's cover points: probed cold on one worker and on four (the level's count), and loaded from the
// cache file the cold run wrote, in ms with the number of points. And the link passes of the demo level's mesh
// (ladders, drops, jumps with the components and escapes) on the tiles built once, with the links they add.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gamemaker/demo_level.h"
#include "gamemaker/temp_folder.h"
#include "nav/cover/cover.h"
#include "nav/navmesh/cache.h"
#include "nav/navmesh/links.h"
#include "nav/navmesh/tile_build.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/segment_queries.h"

namespace {

struct Demo {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  std::shared_ptr<const std::vector<sim::Obstacle>> obstacles = sim::static_obstacles(level);
  std::shared_ptr<const obstacle::ObstacleSet> grid = sim::obstacle_grid(level);
  sim::SolidWorld solid{level.world, *obstacles, *grid};
  navmesh::NavMesh mesh = [this] {
    auto m = navmesh::build(level, navmesh::level_params(level), navmesh::LEVEL_WORKERS);
    if (!m) std::abort();
    return std::move(*m);
  }();
};

Demo& demo() {
  static Demo d;
  return d;
}

void BM_CoverCold(benchmark::State& state) {
  Demo& d = demo();
  size_t points = 0;
  for (auto _ : state) {
    const cover::CoverPoints c = cover::build(d.solid, d.mesh, static_cast<uint32_t>(state.range(0)));
    points = c.points.size();
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_CoverCold)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CoverFromCache(benchmark::State& state) {
  Demo& d = demo();
  gamemaker::TempFolder folder;
  if (cover::load_or_build(d.solid, d.mesh, 4, folder.path(), "demo").state != cover::LoadState::Saved) std::abort();
  for (auto _ : state) {
    const auto loaded = cover::load_or_build(d.solid, d.mesh, 4, folder.path(), "demo");
    if (loaded.state != cover::LoadState::Loaded) std::abort();
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_CoverFromCache)->Unit(benchmark::kMillisecond);

void BM_LinkPasses(benchmark::State& state) {
  Demo& d = demo();
  navmesh::NavMesh m = d.mesh;
  navmesh::LinkTimes t;
  for (auto _ : state) t = navmesh::add_links(m, d.solid);
  state.counters["ladders_ms"] = t.ladders * 1000;
  state.counters["drops_ms"] = t.drops * 1000;
  state.counters["jumps_ms"] = t.jumps * 1000;
  state.counters["links"] = static_cast<double>(m.links.size());
}
BENCHMARK(BM_LinkPasses)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
