// Big folders and a big content.cfg, each at two sizes so that the growth shows: the status report over an
// install with thousands of mods and a content folder with thousands of packs, the start-up scan of that
// folder, and reading a content.cfg of tens of thousands of pack lines. Each should take about twice as long at
// twice the size.
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "content/config.h"
#include "content/packs.h"
#include "content/status.h"
#include "gamemaker/temp_folder.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An install whose Mods folder holds `mods` mods (each naming itself and the base game, as real mods do) and a
// content folder of `packs` packs over the base game.
struct Machine {
  gamemaker::TempFolder temp;
  fs::path install = temp.path() / "game";
  fs::path content = temp.path() / "content";
  config::Config config{.install = install};

  Machine(int mods, int packs) {
    write(install / "Mods/bf1942/init.con", "game.customGameVersion 1.61\r\ngame.addModPath Mods/bf1942/\r\n");
    for (int i = 0; i < mods; ++i) {
      write(install / fmt::format("Mods/Mod{:05}/init.con", i),
            fmt::format("game.customGameVersion 1.{}\r\ngame.addModPath Mods/Mod{:05}/\r\ngame.addModPath "
                        "Mods/bf1942/\r\n",
                        i % 10, i));
    }
    for (int i = 0; i < packs; ++i) write(content / fmt::format("Pack{:05}/Mods/bf1942/readme.txt", i), "pack");
  }
};

Machine& machine(int mods, int packs) {
  static std::map<std::pair<int, int>, std::unique_ptr<Machine>> made;
  auto& m = made[{mods, packs}];
  if (!m) m = std::make_unique<Machine>(mods, packs);
  return *m;
}

void BM_StatusOverBigFolders(benchmark::State& state) {
  Machine& m = machine(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  config::Config config = m.config;
  packs::discover(config, {m.content});
  for (auto _ : state) {
    std::string text = content::status_text(config, m.temp.path() / "content.cfg", {m.content});
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_StatusOverBigFolders)->Args({2500, 1000})->Args({5000, 2000})->Unit(benchmark::kMillisecond);

void BM_ScanBigContentFolder(benchmark::State& state) {
  Machine& m = machine(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    config::Config config = m.config;
    packs::PackScan scan = packs::discover(config, {m.content});
    benchmark::DoNotOptimize(scan);
  }
}
BENCHMARK(BM_ScanBigContentFolder)->Args({2500, 1000})->Args({5000, 2000})->Unit(benchmark::kMillisecond);

void BM_ReadBigConfig(benchmark::State& state) {
  std::string text = "# corvalisk: content\ninstall=/games/bf1942\n";
  for (int64_t i = 0; i < state.range(0); ++i) {
    text += fmt::format("pack=Pack{:06}|/data/packs/Pack{:06}|{}\n", i, i, i % 3 == 0 ? "off" : "on");
  }
  text += "graphics=enhanced\n";
  for (auto _ : state) {
    config::Config config = config::read(text);
    benchmark::DoNotOptimize(config);
  }
  state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReadBigConfig)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
