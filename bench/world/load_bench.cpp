// Building the demo level's World from its start-up registry: the heightmap and material map read through the
// Vfs from the level archive, the combat area, the static objects and the spawners. Real levels place a few
// thousand objects, so the demo's placements are repeated up to `objects` before the timed loop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "con-game/game_loader.h"
#include "con-game/mod_init.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/level_world.h"
#include "gamemaker/vfs_demo.h"
#include "world/load.h"

namespace {

struct DemoLevel {
  std::filesystem::path root;
  con::OpenMod mod;
  con::LoadedGame game;

  DemoLevel() {
    root = std::filesystem::temp_directory_path() / ("corvalisk-bench-world-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    if (!gamemaker::make_demo_game(root)) std::abort();
    auto opened = con::open_mod(root, gamemaker::DEMO_MOD, [](std::string_view) { return std::optional<std::string>(); });
    if (!opened) std::abort();
    mod = std::move(*opened);
    game = con::load_game(mod.vfs, gamemaker::DEMO_LEVEL, "conquest");
  }
  ~DemoLevel() { std::filesystem::remove_all(root); }
};

DemoLevel& demo() {
  static DemoLevel level;
  return level;
}

void BM_LoadWorld(benchmark::State& state) {
  con::TemplateRegistry registry = demo().game.registry;
  const auto placed = registry.objects;
  while (registry.objects.size() < static_cast<size_t>(state.range(0))) {
    for (const auto& o : placed) registry.objects.push_back(o);
  }
  size_t spawners = 0;
  for (auto _ : state) {
    auto w = world::load(demo().mod.vfs, registry, gamemaker::DEMO_LEVEL);
    if (!w) {
      state.SkipWithError(w.error().text().c_str());
      return;
    }
    spawners = w->spawners.size();
    benchmark::DoNotOptimize(w);
  }
  state.counters["objects"] = static_cast<double>(registry.objects.size());
  state.counters["spawners"] = static_cast<double>(spawners);
}
BENCHMARK(BM_LoadWorld)->Arg(0)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
