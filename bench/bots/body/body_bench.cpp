// Way searches per second (items/s) through the path graph, each asked again tick by tick until it answers, as a
// bot asks: on the 2 km demo level's mesh and tank grid, on a generated 2 km mesh of 4 m squares and a generated
// 1024² grid, short, long and with no way. Beside each: the ticks one search takes and the nodes it expands; the
// demo mesh's and the generated mesh's searches also on 4 threads at once, each with its own workspace over the
// one shared graph, as the bots' worker threads search. Also a route field (a flood
// and a descent over it) and the bytes a search state holds on the demo tank grid. The graphs are built once.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bots/body/grid_graph.h"
#include "bots/body/mesh_graph.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/level_course.h"
#include "nav/navgen/navgen.h"
#include "nav/navmesh/cache.h"
#include "nav/query/square_mesh.h"

namespace {

const nav::MeshGraph& demo_mesh() {
  static const nav::MeshGraph g = [] {
    const sim::Level& level = gamemaker::demo_level_or_stop();
    auto mesh = navmesh::build(level, navmesh::level_params(level), navmesh::LEVEL_WORKERS);
    if (!mesh) std::abort();
    return nav::MeshGraph(query::build(std::make_shared<const navmesh::NavMesh>(std::move(*mesh))));
  }();
  return g;
}

const paths::GridGraph& demo_grid() {
  static const paths::GridGraph g = [] {
    const sim::Level& level = gamemaker::demo_level_or_stop();
    const auto map = navgen::level_pathmap(level, navgen::AgentKind::Tank);
    if (!map) std::abort();
    return paths::build_graph({.cells = map->cells, .width = map->width, .height = map->height},
                              navgen::has_pathmap(level, navgen::AgentKind::Tank));
  }();
  return g;
}

// Walls of missing squares every 256 m with a 16 m gap at alternate ends, and a fenced yard of 120 m whose middle
// lies too far from the fence for a goal there to be moved outside it.
const nav::MeshGraph& generated_mesh() {
  static const nav::MeshGraph g = [] {
    constexpr uint32_t squares = 512;
    std::set<query_tests::Cell> holes;
    for (uint32_t wall = 64, n = 0; wall < squares; wall += 64, ++n) {
      for (uint32_t c = 0; c < squares; ++c) {
        if (!(n % 2 == 0 ? c >= squares - 4 : c < 4)) holes.insert({c, wall});
      }
    }
    for (uint32_t i = 20; i <= 50; ++i) {
      holes.insert({i, 20}), holes.insert({i, 50}), holes.insert({20, i}), holes.insert({50, i});
    }
    return nav::MeshGraph(query::build(query_tests::square_mesh(squares, squares, {.square_m = 4, .per_tile = 8},
                                                                holes).mesh));
  }();
  return g;
}

// The same walls as a grid of 1024² cells of 2 m, with a fenced yard of 40 m.
const paths::GridGraph& generated_grid() {
  static const paths::GridGraph g = [] {
    constexpr uint64_t n = 2048;  // source cells of 1 m
    std::vector<uint8_t> cells(n * n, 0);
    for (uint64_t wall = 256, k = 0; wall < n; wall += 256, ++k) {
      for (uint64_t x = 0; x < n; ++x) {
        if (!(k % 2 == 0 ? x >= n - 16 : x < 16)) cells[wall * n + x] = cells[(wall + 1) * n + x] = 1;
      }
    }
    for (uint64_t i = 80; i <= 122; ++i) {
      for (const uint64_t edge : {uint64_t{80}, uint64_t{121}}) {
        cells[edge * n + i] = cells[(edge + 1) * n + i] = cells[i * n + edge] = cells[i * n + edge + 1] = 1;
      }
    }
    return paths::build_graph({.cells = cells, .width = n, .height = n}, true, false);
  }();
  return g;
}

void ways(benchmark::State& state, const body::PathGraph& g, body::GroundPoint from, body::GroundPoint to,
          body::WayResult want) {
  body::WayWorkspace ws;
  std::vector<body::GroundPoint> way;
  uint64_t tick = 0, ticks = 0, searches = 0, nodes = 0;
  for (auto _ : state) {
    body::WayResult result = body::WayResult::Pending;
    const uint64_t first = ++tick;
    while (result == body::WayResult::Pending) {
      result = g.find_path(ws, {.tick = tick, .key = 1, .goal = to}, from, way);
      // Each call is the only one of its tick, so the tick's spent budget is what this call expanded.
      nodes += uint64_t{ws.nav.budget_tick == tick ? ws.nav.spent : 0} +
               uint64_t{ws.grid.budget_tick == tick ? ws.grid.spent : 0};
      if (result == body::WayResult::Pending) ++tick;
    }
    if (result != want) std::abort();
    ticks += tick - first + 1;
    ++searches;
    benchmark::DoNotOptimize(way.data());
  }
  state.SetItemsProcessed(state.iterations());
  // Per search, averaged over the threads (the items per second are summed over them).
  using benchmark::Counter;
  state.counters["ticks_per_search"] = Counter(double(ticks) / double(searches), Counter::kAvgThreads);
  state.counters["nodes_per_search"] = Counter(double(nodes) / double(searches), Counter::kAvgThreads);
  state.counters["way_points"] = Counter(double(way.size()), Counter::kAvgThreads);
}

const auto& course = gamemaker::DEMO_COURSE;
using body::WayResult;

void BM_DemoMeshShort(benchmark::State& s) {
  ways(s, demo_mesh(), {course.x_m + 20, course.z_m + 2}, {course.x_m + 24.5f, course.z_m + 2}, WayResult::Way);
}
void BM_DemoMeshLong(benchmark::State& s) { ways(s, demo_mesh(), {210, 190}, {1800, 1800}, WayResult::Way); }
void BM_DemoMeshNoWay(benchmark::State& s) {
  ways(s, demo_mesh(), {210, 190}, {course.x_m + 32, course.z_m + 2}, WayResult::NoWay);
}
void BM_DemoGridLong(benchmark::State& s) { ways(s, demo_grid(), {210, 190}, {1800, 1800}, WayResult::Way); }
void BM_GeneratedMeshShort(benchmark::State& s) {
  ways(s, generated_mesh(), {1002, 1002}, {1018, 1014}, WayResult::Way);
}
void BM_GeneratedMeshLong(benchmark::State& s) { ways(s, generated_mesh(), {2, 2}, {2046, 2046}, WayResult::Way); }
void BM_GeneratedMeshNoWay(benchmark::State& s) { ways(s, generated_mesh(), {2, 2}, {140, 140}, WayResult::NoWay); }
void BM_GeneratedGridShort(benchmark::State& s) {
  ways(s, generated_grid(), {1002, 1002}, {1018, 1014}, WayResult::Way);
}
void BM_GeneratedGridLong(benchmark::State& s) { ways(s, generated_grid(), {2, 2}, {2046, 2046}, WayResult::Way); }
void BM_GeneratedGridNoWay(benchmark::State& s) { ways(s, generated_grid(), {2, 2}, {100, 100}, WayResult::NoWay); }

// A route field to a spot and the walk down it from across the level.
void BM_GeneratedGridRouteField(benchmark::State& state) {
  const paths::GridGraph& g = generated_grid();
  for (auto _ : state) {
    const body::DistanceField field = g.flood_from(2046, 2046, 20);
    benchmark::DoNotOptimize(g.descend_field(field, 2, 2, 10));
  }
  state.SetItemsProcessed(state.iterations());
}

// What a grid search state holds once it has searched the demo tank grid from corner to corner.
void BM_DemoGridSearchBytes(benchmark::State& state) {
  const paths::GridGraph& g = demo_grid();
  body::GridSearch search;
  for (auto _ : state) {
    const auto a = g.cell_of(210, 190), b = g.cell_of(1800, 1800);
    if (!a || !b) std::abort();
    paths::begin_search(search, g, g.index(*a), g.index(*b), {});
    uint32_t pops = 0;
    benchmark::DoNotOptimize(paths::astar(search, g, UINT32_MAX, pops));
  }
  state.counters["bytes"] = double(search.nodes.capacity() * sizeof(body::GridNode) +
                                   search.open.capacity() * sizeof(body::GridOpen) +
                                   search.path.capacity() * sizeof(uint32_t));
  state.counters["side"] = double(g.side);
}

BENCHMARK(BM_DemoMeshShort)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_DemoMeshLong)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_DemoMeshNoWay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoGridLong)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneratedMeshShort)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_GeneratedMeshLong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedMeshNoWay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneratedGridShort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneratedGridLong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedGridNoWay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneratedGridRouteField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoGridSearchBytes)->Unit(benchmark::kMillisecond);

}  // namespace
