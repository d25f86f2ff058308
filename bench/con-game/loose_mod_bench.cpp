// Start-up on a mod of some 8,000 loose files (gamemaker::write_loose_mod): the walk of its folder, the mod's
// init chain with its mount, and the level's start-up scripts on top, in milliseconds. The same program builds
// for Linux and for Windows, so the two systems' times on the same files compare directly; the goal is Wine
// within three times Linux.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "con-game/game_loader.h"
#include "con-game/mod_init.h"
#include "gamemaker/loose_mod.h"
#include "gamemaker/temp_folder.h"
#include "vfs/walk.h"

namespace {

// Written once on first use, removed at exit.
struct LooseGame {
  gamemaker::TempFolder folder;
  std::filesystem::path root = folder.path();
  uint64_t files = 0;
  LooseGame() {
    auto written = gamemaker::write_loose_mod(root);
    if (!written) std::abort();
    files = *written;
  }
};

const LooseGame& loose_game() {
  static LooseGame g;
  return g;
}

base::EnvLookup no_env() {
  return [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
}

void BM_WalkLooseMod(benchmark::State& state) {
  const std::filesystem::path mod = gamemaker::mod_folder(loose_game().root, gamemaker::LOOSE_MOD);
  size_t files = 0;
  for (auto _ : state) {
    auto walked = vfs::walk_dir(mod);
    if (!walked) {
      state.SkipWithError(walked.error().text().c_str());
      break;
    }
    files = walked->size();
    benchmark::DoNotOptimize(walked);
  }
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_WalkLooseMod)->Unit(benchmark::kMillisecond);

void BM_MountLooseMod(benchmark::State& state) {
  size_t files = 0;
  for (auto _ : state) {
    auto opened = con::open_mod(loose_game().root, gamemaker::LOOSE_MOD, no_env());
    if (!opened) {
      state.SkipWithError(opened.error().text().c_str());
      break;
    }
    files = opened->vfs.files().size();
    benchmark::DoNotOptimize(opened);
  }
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_MountLooseMod)->Unit(benchmark::kMillisecond);

// What the server does before it builds the level's world: the mount, then every start-up script read from its
// loose file and run.
void BM_LoadLooseLevel(benchmark::State& state) {
  size_t templates = 0;
  for (auto _ : state) {
    auto opened = con::open_mod(loose_game().root, gamemaker::LOOSE_MOD, no_env());
    if (!opened) {
      state.SkipWithError(opened.error().text().c_str());
      break;
    }
    con::LoadedGame loaded = con::load_game(opened->vfs, gamemaker::DEMO_LEVEL, "conquest");
    templates = loaded.registry.templates.size();
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["templates"] = static_cast<double>(templates);
}
BENCHMARK(BM_LoadLooseLevel)->Unit(benchmark::kMillisecond);

}  // namespace
