// The bots' window per bot with 64 bots on the demo level: the bot phase building every bot's view (with a
// controller that only reads it), and the player views a bot asks for, built afresh and then from the cache; and
// the start-up of the bots' shared world when the navigation caches are warm.
#include <benchmark/benchmark.h>

#include <memory>

#include "bots/api/views.h"
#include "bots/body/world.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "sim/sim.h"

namespace {

constexpr size_t BOTS = 64;

struct Reader final : sim::BotController {
  void tick(sim::BotView& view, std::vector<sim::ControlInput>&) override { benchmark::DoNotOptimize(view.eye); }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput&) override { return {}; }
};
struct ReaderFactory final : sim::ControllerFactory {
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow) override { return std::make_unique<Reader>(); }
};

// 64 bots in play on the demo level, their controllers made.
std::unique_ptr<sim::Sim> bot_game() {
  auto sim = std::make_unique<sim::Sim>(sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30));
  sim->round_running = true;
  sim::start_round(*sim);
  sim->factories.emplace(sim::Side::One, std::make_unique<ReaderFactory>());
  sim->factories.emplace(sim::Side::Two, std::make_unique<ReaderFactory>());
  for (size_t i = 0; i < BOTS; ++i) players::add_player(*sim, sim::Side::None, true);
  sim->bot_target = BOTS;
  for (int t = 0; t < 300; ++t) sim::tick(*sim);
  return sim;
}

void BM_ViewBuildPerBot(benchmark::State& state) {
  auto sim = bot_game();
  for (auto _ : state) sim::bot_phase(*sim);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sim->bot_slots.size()));  // views built
}
BENCHMARK(BM_ViewBuildPerBot);

void BM_PlayerViews(benchmark::State& state) {
  auto sim = bot_game();
  const bool cached = state.range(0) != 0;
  std::vector<sim::BotView> views;
  for (const auto& [row, slot] : sim->bot_slots) views.push_back(slot.view);
  size_t i = 0;
  for (auto _ : state) {
    sim::BotView& v = views[i++ % views.size()];
    if (!cached) v.view_cache.filled = false;
    benchmark::DoNotOptimize(bot_api::player_views(v).size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerViews)->Arg(0)->Arg(1);

void BM_WorldStartUpWarm(benchmark::State& state) {
  static gamemaker::TempFolder root;
  const std::filesystem::path game = root.path() / "Battlefield 1942";
  static const bool made = gamemaker::make_demo_game(game).has_value();
  if (!made) state.SkipWithError("the demo game was not made");
  auto level = sim::load_level(game.string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, "conquest",
                               [](std::string_view) { return std::optional<std::string>(); });
  if (!level) state.SkipWithError("the demo level did not load");
  body::new_world(**level);  // builds and saves the caches once
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = sim::load_level(game.string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, "conquest",
                                 [](std::string_view) { return std::optional<std::string>(); });
    state.ResumeTiming();
    benchmark::DoNotOptimize(body::new_world(**fresh));
  }
}
BENCHMARK(BM_WorldStartUpWarm)->Unit(benchmark::kMillisecond);

}  // namespace
