// Path searches per second (items/s) on the 2 km demo level's mesh and on a generated 2 km level of 4 m squares
// (512 × 512, in 32 m tiles), each short, long and with no path; the expansions of one search are reported
// beside them. The searches reuse one search state, as a bot's way finder does. The meshes are built once.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bots/body/mesh_graph.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/level_course.h"
#include "nav/navmesh/cache.h"
#include "nav/navmesh/lookups.h"
#include "nav/query/search.h"
#include "nav/query/square_mesh.h"

namespace {

const query::NavQuery& demo_query() {
  static const query::NavQuery q = [] {
    const sim::Level& level = gamemaker::demo_level_or_stop();
    auto mesh = navmesh::build(level, navmesh::level_params(level), navmesh::LEVEL_WORKERS);
    if (!mesh) std::abort();
    return query::build(std::make_shared<const navmesh::NavMesh>(std::move(*mesh)));
  }();
  return q;
}

// The generated level: walls of missing squares every 256 m across the whole width, each with a 16 m gap at
// alternate ends, so the long way winds back and forth; and a fenced yard of 40 m with nothing leading in.
constexpr uint32_t GEN_SQUARES = 512;
constexpr float GEN_SQUARE_M = 4;

const query::NavQuery& generated_query() {
  static const query::NavQuery q = [] {
    std::set<query_tests::Cell> holes;
    for (uint32_t wall = 64, n = 0; wall < GEN_SQUARES; wall += 64, ++n) {
      for (uint32_t c = 0; c < GEN_SQUARES; ++c) {
        const bool gap = n % 2 == 0 ? c >= GEN_SQUARES - 4 : c < 4;
        if (!gap) holes.insert({c, wall});
      }
    }
    for (uint32_t i = 20; i <= 30; ++i) {  // the yard's fence: squares 20 … 30 on each side
      holes.insert({i, 20}), holes.insert({i, 30}), holes.insert({20, i}), holes.insert({30, i});
    }
    auto m = query_tests::square_mesh(GEN_SQUARES, GEN_SQUARES, {.square_m = GEN_SQUARE_M, .per_tile = 8}, holes);
    return query::build(m.mesh);
  }();
  return q;
}

query::PolyPoint place(const query::NavQuery& q, float x, float z) {
  const auto at = nav::nearest_accepted(q, x, z);
  if (!at) std::abort();
  const auto poly = std::optional(at->poly);
  return {.poly = *poly, .pos = {x, navmesh::poly_height(*q.mesh, *poly, x, z), z}};
}

void search(benchmark::State& state, const query::NavQuery& q, query::PolyPoint from, query::PolyPoint to,
            query::SearchOutcome want) {
  query::SearchState s;
  uint32_t expansions = 0;
  for (auto _ : state) {
    query::begin_search(s, q, from, to, {}, query::AVOID_RADIUS_M);
    const query::PathResult r = query::find_path(s, q, 0xFFFFFFFF);
    if (r.outcome != want) std::abort();
    expansions = r.expansions;
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["expansions"] = expansions;
}

const auto& course = gamemaker::DEMO_COURSE;

// Across the walking course's wall, through its doorway.
void BM_DemoShort(benchmark::State& state) {
  const auto& q = demo_query();
  search(state, q, place(q, course.x_m + 20, course.z_m + 2), place(q, course.x_m + 24.5f, course.z_m + 2),
         query::SearchOutcome::Found);
}
// From the first spawn point (210, 190) to the far control point (1800, 1800), about 2.3 km.
void BM_DemoLong(benchmark::State& state) {
  const auto& q = demo_query();
  search(state, q, place(q, 210, 190), place(q, 1800, 1800), query::SearchOutcome::Found);
}
// From the first spawn point into the course's walled-in place, which nothing leads into: the search runs dry.
void BM_DemoNoPath(benchmark::State& state) {
  const auto& q = demo_query();
  search(state, q, place(q, 210, 190), place(q, course.x_m + 32, course.z_m + 2), query::SearchOutcome::NoPath);
}

void BM_GeneratedShort(benchmark::State& state) {
  const auto& q = generated_query();
  search(state, q, place(q, 1002, 1002), place(q, 1018, 1014), query::SearchOutcome::Found);
}
// Corner to corner, winding through the seven walls' gaps: about 15 km.
void BM_GeneratedLong(benchmark::State& state) {
  const auto& q = generated_query();
  search(state, q, place(q, 2, 2), place(q, 2046, 2046), query::SearchOutcome::Found);
}
// Into the fenced yard: the whole level is searched before the search gives up.
void BM_GeneratedNoPath(benchmark::State& state) {
  const auto& q = generated_query();
  search(state, q, place(q, 2, 2), place(q, 102, 102), query::SearchOutcome::NoPath);
}

BENCHMARK(BM_DemoShort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoLong)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoNoPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneratedShort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneratedLong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedNoPath)->Unit(benchmark::kMillisecond);

}  // namespace
