// The start of a run on a crowded machine: the scan of a content folder holding 60 packs and a mod, and the
// status report over 400 mods (each init.con run once, chains of three folders) and those packs.
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "content/config.h"
#include "content/packs.h"
#include "content/status.h"
#include "gamemaker/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, since an ofstream makes none; binary mode keeps the
// \r\n in the scripts as written on every platform.
void write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// `temp` must stay the first member: the paths below are initialised from it in declaration order.
struct Machine {
  gamemaker::TempFolder temp;
  fs::path install = temp.path() / "game";
  fs::path content = temp.path() / "content";
  config::Config config{.install = install};

  Machine() {
    write(install / "Mods/bf1942/init.con", "game.customGameVersion 1.61\r\ngame.addModPath Mods/bf1942/\r\n");
    // Each pass writes one mod under the install and one under `extra`, 400 in all; mod 9, for
    // example, names itself, Base2 (9 % 7) and bf1942.
    for (int i = 0; i < 200; ++i) {
      write(install / fmt::format("Mods/Mod{:03}/init.con", i),
            fmt::format("game.customGameVersion 1.{}\r\ngame.addModPath Mods/Mod{:03}/\r\ngame.addModPath "
                        "Mods/Base{}/\r\ngame.addModPath Mods/bf1942/\r\n",
                        i, i, i % 7));
      write(temp.path() / fmt::format("extra/Extra{:03}/Init.con", i), "game.addModPath Mods/bf1942/\r\n");
    }
    for (int i = 0; i < 60; ++i) {
      write(content / fmt::format("Pack {:02}/Mods/bf1942/Archives/p{}.rfa", i, i), "rfa");
    }
    // Unlike the packs, this folder has its init.con at its top, with no Mods folder inside.
    write(content / "Dropped/init.con", "game.addModPath Mods/bf1942/\r\n");
    config.mods_dirs.push_back(temp.path() / "extra");
  }
};

// Built on the first call, outside the timed loops, and shared by both benchmarks, so they copy
// `config` rather than change it.
Machine& machine() {
  static Machine m;
  return m;
}

void BM_ScanContentFolder(benchmark::State& state) {
  Machine& m = machine();
  for (auto _ : state) {
    // A fresh copy per pass, so that no scan starts from the last one's results; the copy is timed
    // too.
    config::Config config = m.config;
    packs::PackScan scan = packs::discover(config, {m.content});
    benchmark::DoNotOptimize(scan);
  }
}
BENCHMARK(BM_ScanContentFolder)->Unit(benchmark::kMillisecond);

void BM_StatusReport(benchmark::State& state) {
  Machine& m = machine();
  config::Config config = m.config;
  // Run once before the loop for what it adds to `config`, so the scan stays out of the report's
  // time.
  packs::discover(config, {m.content});
  for (auto _ : state) {
    std::string text = content::status_text(config, m.temp.path() / "content.cfg", {m.content});
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_StatusReport)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
