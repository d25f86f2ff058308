// One 128-cell tile through all twelve stages, ours against the Recast library in the same run: each benchmark
// times both builds alternately and reports both and their ratio (ours / library; at most 1 means ours is no
// slower). Tiles: the demo level's plain with its house and wall, and a tile of a 2 km generated terrain.
#include <benchmark/benchmark.h>

#include <recastnavigation/Recast.h>

#include <chrono>

#include "nav/build/pipeline.h"
#include "nav/build/scenes.h"

namespace {

using navbuild_scenes::Params;
using navbuild_scenes::Scene;

// Runs the Recast side of the comparison. The five working objects are allocated anew on each call
// and freed before it returns, so the library's time includes both. The stages can't be reordered,
// because each one reads what an earlier one filled in.
void build_with_library(const Scene& s, const Params& p) {
  // false turns off the context's log and timers, so the library does no bookkeeping inside the
  // measured time.
  rcContext ctx(false);
  rcHeightfield* hf = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  int w = 0;
  int h = 0;
  rcCalcGridSize(s.box.min.data(), s.box.max.data(), p.cs, &w, &h);
  rcCreateHeightfield(&ctx, *hf, w, h, s.box.min.data(), s.box.max.data(), p.cs, p.ch);
  // verts holds three floats a vertex, hence the division by 3; areas holds one entry a triangle,
  // so its size serves as the triangle count.
  rcRasterizeTriangles(&ctx, s.verts.data(), static_cast<int>(s.verts.size() / 3), s.tris.data(), s.areas.data(),
                       static_cast<int>(s.areas.size()), *hf, p.walkable_climb);
  // This filter can make spans walkable again, so it has to run before the ledge filter, whose
  // result it would otherwise override.
  rcFilterLowHangingWalkableObstacles(&ctx, p.walkable_climb, *hf);
  rcFilterLedgeSpans(&ctx, p.walkable_height, p.ledge_climb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, p.walkable_height, *hf);
  rcBuildCompactHeightfield(&ctx, p.walkable_height, p.walkable_climb, *hf, *chf);
  rcErodeWalkableArea(&ctx, p.radius, *chf);
  rcBuildDistanceField(&ctx, *chf);
  // The regions grow from the distance field, which in turn must be measured after the erosion has
  // narrowed the walkable area.
  rcBuildRegions(&ctx, *chf, p.border, p.min_region_area, p.merge_region_area);
  rcBuildContours(&ctx, *chf, p.max_error, p.max_edge_len, *cset, p.contour_flags);
  rcBuildPolyMesh(&ctx, *cset, p.nvp, *pmesh);
  rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, p.detail_sample_dist, p.detail_sample_error, *dmesh);
  benchmark::DoNotOptimize(dmesh->ntris);
  rcFreeHeightField(hf);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);
}

// Both builds run in every iteration, so a slow spell of the machine tends to hit both. The
// library's own reported time covers the pair; the split is only in the counters.
void tile_against_library(benchmark::State& state, const Scene& s) {
  const Params p;
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{};
  Clock::duration theirs{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto built = navbuild_scenes::build_all(s, p);
    benchmark::DoNotOptimize(built);
    const auto t1 = Clock::now();
    build_with_library(s, p);
    const auto t2 = Clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  // Sums become means per iteration: 500 ms and 625 ms over 100 iterations give 5 ms, 6.25 ms and
  // a ratio of 0.8.
  const double n = static_cast<double>(state.iterations());
  const double ours_ms = std::chrono::duration<double, std::milli>(ours).count() / n;
  const double theirs_ms = std::chrono::duration<double, std::milli>(theirs).count() / n;
  state.counters["ours_ms"] = ours_ms;
  state.counters["recast_ms"] = theirs_ms;
  state.counters["ratio"] = ours_ms / theirs_ms;
}

void BM_DemoLevelTile(benchmark::State& state) {
  // Static, because the benchmark function may be called several times while the iteration count
  // is sought; the scene is made once, outside the timed loop.
  static const Scene s = navbuild_scenes::demo_tile(Params{}, 3, 3);
  tile_against_library(state, s);
}
BENCHMARK(BM_DemoLevelTile)->Unit(benchmark::kMillisecond);

void BM_Terrain2kmTile(benchmark::State& state) {
  static const Scene s = navbuild_scenes::large_terrain_tile(Params{});
  tile_against_library(state, s);
}
BENCHMARK(BM_Terrain2kmTile)->Unit(benchmark::kMillisecond);

void BM_RubbleTile(benchmark::State& state) {
  // The scene is picked by position, the ninth of the list, so reordering the list changes what is
  // measured here.
  static const Scene s = navbuild_scenes::all_scenes(Params{}).at(8);
  tile_against_library(state, s);
}
BENCHMARK(BM_RubbleTile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
