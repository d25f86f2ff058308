// The soldier step of 64 soldiers in play on the synthetic game, in microseconds per soldier, and its share of the
// whole 64-player tick they play in (the same round as the tick benchmark: bots that steer and fire every tick).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "game/round_start.h"
#include "game/tick/soldier_step.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "sim/bot_view.h"

namespace {

struct RunningBot : sim::BotController {
  uint64_t n = 0;
  void tick(sim::BotView&, std::vector<sim::ControlInput>& out) override {
    n += 1;
    out = {{0, static_cast<float>(n % 7) - 3.0f}, {3, 1.0f}, {4, 0.5f}, {8, n % 5 == 0 ? 1.0f : 0.0f},
            {29, n % 90 < 30 ? 1.0f : 0.0f}};
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnView&) override { return {}; }
};

struct RunningFactory : sim::ControllerFactory {
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow) override {
    return std::make_unique<RunningBot>();
  }
};

void BM_SoldierStep64(benchmark::State& state) {
  sim::Sim sim = sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  sim.round_running = true;
  sim.bot_target = 64;
  sim.factories.emplace(sim::Side::One, std::make_unique<RunningFactory>());
  sim.factories.emplace(sim::Side::Two, std::make_unique<RunningFactory>());
  sim::start_round(sim);
  for (int i = 0; i < 300; ++i) sim::tick(sim);
  std::vector<sim::ObjectRow> soldiers;
  for (const sim::Player& p : sim.players) {
    if (p.in_play && p.soldier) soldiers.push_back(*p.soldier);
  }
  if (soldiers.size() < 64) {
    state.SkipWithError("not every player is in play");
  }
  using Clock = std::chrono::steady_clock;
  double step_s = 0;
  double tick_s = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    for (sim::ObjectRow r : soldiers) {
      sim::ControlObject& o = sim.control_objects[r];
      o.soldier_anim->controlled = true;  // as the bot phase leaves it before the object step
      soldier::tick(o, 1.0f / 30.0f, sim.level.world);
    }
    const auto b = Clock::now();
    state.PauseTiming();
    sim::tick(sim);  // the whole tick, for the share, and to keep the round going
    tick_s += std::chrono::duration<double>(Clock::now() - b).count();
    state.ResumeTiming();
    step_s += std::chrono::duration<double>(b - a).count();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["us_per_soldier"] = step_s / iterations / static_cast<double>(soldiers.size()) * 1e6;
  state.counters["share_of_tick"] = tick_s > 0 ? step_s / tick_s : 0.0;
}
BENCHMARK(BM_SoldierStep64)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
