// 64 lone bots on the demo level, made by the server's game and played for a simulated minute first: the life
// step per bot on the views the bot phase built (items per second counts bots), and the game's whole step with the
// bots against the same step once their factories and lives are gone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bots/attach/attach.h"
#include "bots/individual/life.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "server/game.h"
#include "sim/sim.h"

namespace {

constexpr size_t BOTS = 64;

std::unique_ptr<sim::Sim> lone_game() {
  bot_api::set_team_bots(false);
  auto s = std::make_unique<sim::Sim>(server::new_game(gamemaker::demo_level_or_stop(), BOTS));
  bot_api::set_team_bots(true);
  s->start_countdown = 0;
  s->round_running = true;
  for (int i = 0; i < 60 * 30; ++i) sim::tick(*s);
  return s;
}

void BM_LifeTick(benchmark::State& state) {
  auto s = lone_game();
  std::vector<sim::ControlInput> out;
  int64_t bots = 0;
  for (auto _ : state) {
    for (auto& [row, controller] : s->controllers) {
      auto* l = dynamic_cast<life::Life*>(controller.get());
      const auto slot = s->bot_slots.find(row);
      if (l == nullptr || slot == s->bot_slots.end()) continue;
      slot->second.view.view_cache.filled = false;
      life::tick(*l, slot->second.view, out);
      ++bots;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(bots);
}
BENCHMARK(BM_LifeTick)->Unit(benchmark::kMicrosecond);

void BM_StepWithLoneBots(benchmark::State& state) {
  auto s = lone_game();
  for (auto _ : state) sim::tick(*s);
}
BENCHMARK(BM_StepWithLoneBots)->Unit(benchmark::kMicrosecond);

void BM_StepWithoutBots(benchmark::State& state) {
  auto s = lone_game();
  s->factories.clear();
  s->controllers.clear();
  for (auto _ : state) sim::tick(*s);
}
BENCHMARK(BM_StepWithoutBots)->Unit(benchmark::kMicrosecond);

}  // namespace
