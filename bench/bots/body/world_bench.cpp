// The shared world of bodies on the demo level: its warm-up from a game folder without caches (the mesh, cover
// points and tank grid built) and from one whose caches are written (loaded), with and without the swim grid; and
// the route fields, flooded anew for each destination cell and found in the cache when asked again.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bots/body/world.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace {

std::unique_ptr<sim::Level> load(const std::filesystem::path& game) {
  auto level = sim::load_level(game.string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, "conquest",
                               [](std::string_view) { return std::optional<std::string>(); });
  return level ? std::move(*level) : nullptr;
}

// Arg 0: cold (a new game folder each time, nothing cached); 1: the caches of an earlier warm-up are loaded.
// Arg 1 of the second range: with the swim grid.
void BM_WarmUp(benchmark::State& state) {
  const bool cached = state.range(0) != 0, swim = state.range(1) != 0;
  static gamemaker::TempFolder warm_root;
  const std::filesystem::path warm_game = warm_root.path() / "Battlefield 1942";
  static const bool warm_made = gamemaker::make_demo_game(warm_game).has_value();
  if (!warm_made) state.SkipWithError("the demo game was not made");
  if (cached) {
    auto level = load(warm_game);
    if (!level) state.SkipWithError("the demo level did not load");
    body::BodyWorld first;
    body::warm_up(first, *level, swim);  // writes the caches once
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<gamemaker::TempFolder> cold_root;
    std::filesystem::path game = warm_game;
    if (!cached) {
      cold_root.emplace();
      game = cold_root->path() / "Battlefield 1942";
      if (!gamemaker::make_demo_game(game)) state.SkipWithError("the demo game was not made");
    }
    auto level = load(game);
    if (!level) state.SkipWithError("the demo level did not load");
    auto world = std::make_unique<body::BodyWorld>();
    state.ResumeTiming();
    body::warm_up(*world, *level, swim);
    state.PauseTiming();
    world.reset();
    level.reset();
    cold_root.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WarmUp)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

struct DemoWorld {
  gamemaker::TempFolder root;
  std::unique_ptr<sim::Level> level;
  std::optional<sim::Sim> sim;
  body::BodyWorld world;
};

DemoWorld& demo_world() {
  static DemoWorld* w = [] {
    auto* d = new DemoWorld();
    const std::filesystem::path game = d->root.path() / "Battlefield 1942";
    if (!gamemaker::make_demo_game(game)) std::abort();
    d->level = load(game);
    if (!d->level) std::abort();
    d->sim.emplace(sim::Sim::create(*d->level, 1.0 / 30));
    body::warm_up(d->world, *d->level, false);
    return d;
  }();
  return *w;
}

// Arg 0: every request floods a new field (a destination in another 2 m cell, the cache kept at its 64);
// 1: every request finds its field. The way cost from base 1 to the village either way.
void BM_RouteField(benchmark::State& state) {
  DemoWorld& d = demo_world();
  const sim::BotView view{.sim = &*d.sim, .time = 1.0, .dt = 1.0f / 30};
  const bool cached = state.range(0) != 0;
  uint64_t i = 0;
  for (auto _ : state) {
    const float shift = cached ? 0.0f : 2.0f * float(i++ % 512);
    benchmark::DoNotOptimize(body::route_cost(d.world, view, {230, 200}, {1000 + shift, 1040}, 30.0f));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteField)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
