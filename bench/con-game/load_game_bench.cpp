// Start-up of a level on the synthetic game scaled to a few thousand object templates: the mod's init chain and
// mounts, and the start-up scripts run into a fresh registry, in milliseconds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "con-game/game_loader.h"
#include "con-game/mod_init.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"

namespace {

// 300 vehicles of 11 object templates, 200 weapons of 2 and 600 static objects: 4 300 object templates.
const gamemaker::ObjectScriptCounts COUNTS{.vehicles = 300, .weapons = 200, .statics = 600};

struct Game {
  gamemaker::TempFolder folder;
  std::filesystem::path root = folder.path();
  Game() {
    if (!gamemaker::write_demo_scripts(root, COUNTS)) std::abort();
  }
};

const Game& game() {
  static Game g;
  return g;
}

base::EnvLookup no_env() {
  return [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
}

void BM_OpenMod(benchmark::State& state) {
  for (auto _ : state) {
    auto opened = con::open_mod(game().root, gamemaker::DEMO_CHILD_MOD, no_env());
    if (!opened) state.SkipWithError(opened.error().text().c_str());
    benchmark::DoNotOptimize(opened);
  }
}
BENCHMARK(BM_OpenMod)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
  auto opened = con::open_mod(game().root, gamemaker::DEMO_CHILD_MOD, no_env());
  if (!opened) {
    state.SkipWithError(opened.error().text().c_str());
    return;
  }
  size_t templates = 0;
  for (auto _ : state) {
    con::LoadedGame loaded = con::load_game(opened->vfs, gamemaker::DEMO_LEVEL, "conquest");
    templates = loaded.registry.templates.size();
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["templates"] = static_cast<double>(templates);
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
