// One tick of a 64-player round on the synthetic game: bots with a controller each that steers every tick, their
// soldiers spawned at the level's spawn groups, the vehicles and turrets of the round start and the spawners'
// objects. The vehicle step and the bodies' settling run in it; the contacts, animation and weapons do not yet.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "sim/bot_view.h"
#include "sim/level.h"

namespace {

struct SteeringBot : sim::BotController {
  uint64_t n = 0;
  void tick(sim::BotView&, std::vector<sim::ControlInput>& out) override {
    n += 1;
    out = {{0, static_cast<float>(n % 7) - 3.0f}, {3, 1.0f}, {8, n % 5 == 0 ? 1.0f : 0.0f}};
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnView&) override { return {}; }
};

struct SteeringFactory : sim::ControllerFactory {
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow) override {
    return std::make_unique<SteeringBot>();
  }
};


void BM_Tick64Players(benchmark::State& state) {
  sim::Sim sim = sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  sim.round_running = true;
  sim.bot_target = 64;
  sim.factories.emplace(sim::Side::One, std::make_unique<SteeringFactory>());
  sim.factories.emplace(sim::Side::Two, std::make_unique<SteeringFactory>());
  sim::start_round(sim);
  // 64 bots join one per tick and spawn one per third tick: after 64 + 3 x 64 ticks all play.
  for (int i = 0; i < 300; ++i) sim::tick(sim);
  uint64_t playing = 0;
  for (const sim::Player& p : sim.players) playing += p.in_play ? 1 : 0;
  if (playing < 64) {
    state.SkipWithError("not every player is in play");
  }
  for (auto _ : state) sim::tick(sim);
  state.counters["objects"] = static_cast<double>(sim.control_objects.size());
}
BENCHMARK(BM_Tick64Players)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
