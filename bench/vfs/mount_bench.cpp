// Mounting a game folder of a few thousand files: loose files in nested folders, a base archive with its patch
// archive, and a mod's replacement copy of the base archive, whose changed files are compared in full.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "gamemaker/game_folder.h"
#include "gamemaker/samples.h"
#include "gamemaker/temp_folder.h"
#include "vfs/vfs.h"

namespace {

// Written once on first use, removed at exit.
struct Game {
  gamemaker::TempFolder temp;
  std::filesystem::path base = temp.path() / "bf1942";
  std::filesystem::path mod = temp.path() / "mymod";

  Game();
};

Game::Game() {
  gamemaker::ModLayout base_layout, mod_layout;
  for (int i = 0; i < 1500; ++i) {
    base_layout.loose.push_back({.name = "Settings/set" + std::to_string(i % 30) + "/file" + std::to_string(i) + ".con",
                          .data = gamemaker::sample_text(200, static_cast<uint64_t>(i))});
  }
  const gamemaker::RfaOptions fast{.compression = gamemaker::RfaCompression::Lzo1x1};
  gamemaker::ArchiveLayout objects{.path = "objects.rfa", .options = fast};
  gamemaker::ArchiveLayout patch{.path = "objects_001.rfa", .options = objects.options};
  gamemaker::ArchiveLayout copy{.path = "objects.rfa", .options = objects.options};
  for (int i = 0; i < 3000; ++i) {
    std::string name = "objects/kind" + std::to_string(i % 40) + "/Object" + std::to_string(i) + ".con";
    base::Bytes data = gamemaker::sample_text(300, static_cast<uint64_t>(i) + 7);
    objects.files.push_back({.name = name, .data = data});
    if (i % 4 == 0) patch.files.push_back({.name = name, .data = gamemaker::sample_text(310, i)});
    // The mod's copy changes every fourth of its files and leaves the others identical.
    if (i % 2 == 0) copy.files.push_back({.name = name, .data = i % 8 == 0 ? gamemaker::sample_text(320, i) : data});
  }
  base_layout.archives = {objects, patch};
  mod_layout.archives = {copy};
  if (!gamemaker::write_mod(base, base_layout) || !gamemaker::write_mod(mod, mod_layout)) std::abort();
}

const Game& game() {
  static Game g;
  return g;
}

void BM_Mount(benchmark::State& state) {
  const Game& g = game();
  const std::vector<std::filesystem::path> further = {g.mod};
  size_t files = 0;
  for (auto _ : state) {
    vfs::Vfs v;
    if (!vfs::mount(v, g.base, further)) std::abort();
    files = v.files().size();
    benchmark::DoNotOptimize(files);
  }
  state.counters["files"] = static_cast<double>(files);
}

}  // namespace

BENCHMARK(BM_Mount)->Unit(benchmark::kMillisecond);
