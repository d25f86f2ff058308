// Start-up of a level on the synthetic game scaled to a few thousand object templates: the mod's init chain and
// mounts, and the start-up scripts run into a fresh registry, in milliseconds; and the start-up of a hostile
// mod's scripts, which the script budget bounds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>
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

// Scripts held in memory by normalised path.
struct MemoryScripts final : con::SourceLoader {
  std::map<std::string, std::string, std::less<>> files;
  std::optional<std::vector<uint8_t>> load(std::string_view path) override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return std::vector<uint8_t>(it->second.begin(), it->second.end());
  }
};

// A hostile mod's start-up with the real budget: object scripts that place an object and run themselves twice
// (`self`), or a constant of 64 KiB named in one line 8,192 times (`expand`). The budget bounds time and memory.
void BM_HostileScriptsWithinTheBudget(benchmark::State& state, bool self) {
  MemoryScripts loader;
  loader.files["bf1942/game/init.con"] = "ObjectTemplate.create SimpleObject Crate";
  std::vector<std::string> objects;
  if (self) {
    for (std::string_view name : {"a", "b", "c", "d"}) {
      objects.push_back("objects/" + std::string(name) + "/objects.con");
      loader.files[objects.back()] = "Object.create Crate\nrun objects\nrun objects";
    }
  } else {
    std::string line = "Object.create Crate\nObject.absolutePosition";
    for (int i = 0; i < 8192; ++i) line += " c_big";
    objects.push_back("objects/e/objects.con");
    loader.files[objects.back()] = "const c_big = " + std::string(65536, 'x') + "\n" + line;
  }
  size_t placed = 0;
  for (auto _ : state) {
    con::LoadedGame loaded = con::load_game(loader, objects, std::nullopt, "conquest");
    placed = loaded.registry.objects.size();
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["objects"] = static_cast<double>(placed);
}
BENCHMARK_CAPTURE(BM_HostileScriptsWithinTheBudget, self, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileScriptsWithinTheBudget, expand, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
