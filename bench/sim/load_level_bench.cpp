// The whole level load of the synthetic game, as the server does it at start-up: the mod chain mounted, the
// start-up scripts run for the level and mode, the world built and the level folders aliased. Reported in ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "sim/level.h"

namespace {

const std::filesystem::path& demo_game() {
  static gamemaker::TempFolder folder;
  static bool made = [] {
    if (!gamemaker::make_demo_game(folder.path())) std::abort();
    return true;
  }();
  (void)made;
  return folder.path();
}

void BM_LoadLevel(benchmark::State& state, const char* mode) {
  std::string game = demo_game().string();
  auto no_env = [](std::string_view) { return std::optional<std::string>(); };
  for (auto _ : state) {
    auto level = sim::load_level(game, gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, mode, no_env);
    if (!level) {
      state.SkipWithError(level.error().text().c_str());
      return;
    }
    benchmark::DoNotOptimize(level);
  }
}
BENCHMARK_CAPTURE(BM_LoadLevel, conquest, "conquest")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLevel, ctf, "ctf")->Unit(benchmark::kMillisecond);

}  // namespace
