// The supply phase and the spawner step of a busy round on the demo game: 64 bots in play, 200 depots (the bases'
// ammunition and medic boxes, made by the object factory among the soldiers) and 500 spawners (depot
// compounds made the same way, each with its truck spawner and the jeep it made). Microseconds per tick.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/demo_supplies.h"
#include "sim/bot_view.h"
#include "sim/create/object_factory.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "sim/supply.h"
#include "weapons/supply_ops.h"
#include "weapons/spawner_step.h"

namespace {

struct IdleBot : sim::BotController {
  void tick(sim::BotView&, std::vector<sim::ControlInput>&) override {}
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput&) override { return {}; }
};

struct IdleFactory : sim::ControllerFactory {
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow) override { return std::make_unique<IdleBot>(); }
};

constexpr int DEPOTS = 200;
constexpr int SPAWNERS = 500;

// A round with its bots in play, `DEPOTS` depots and `SPAWNERS` spawners beside the level's own.
std::unique_ptr<sim::Sim> busy_round() {
  auto sim = std::make_unique<sim::Sim>(sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30));
  sim->round_running = true;
  sim->bot_target = 64;
  sim->factories.emplace(sim::Side::One, std::make_unique<IdleFactory>());
  sim->factories.emplace(sim::Side::Two, std::make_unique<IdleFactory>());
  sim::start_round(*sim);
  for (int i = 0; i < 300; ++i) sim::tick(*sim);
  // The boxes stand among the soldiers, so that every pulse has somebody to serve.
  std::vector<sim::Vec3> soldiers;
  for (const sim::Player& p : sim->players) {
    if (p.in_play && p.soldier) soldiers.push_back(sim->control_objects[*p.soldier].mover.body.position);
  }
  if (soldiers.empty()) soldiers.push_back({1000, 30, 1000});
  const size_t depots_before = sim->supply_depots.size();
  for (int i = 0; sim->supply_depots.size() < depots_before + DEPOTS; ++i) {
    const sim::Vec3 at = soldiers[static_cast<size_t>(i) % soldiers.size()] + sim::Vec3{1, 0, 0};
    create::create_object(*sim, i % 2 ? gamemaker::DEMO_MEDIC_BOX : gamemaker::DEMO_AMMO_BOX, at, sim::IDENTITY3);
  }
  const size_t spawners_before = sim->spawners.size();
  for (int i = 0; sim->spawners.size() < spawners_before + SPAWNERS; ++i) {
    const sim::Vec3 at{100.0f + 30.0f * static_cast<float>(i % 60), 30, 1200.0f + 30.0f * static_cast<float>(i / 60)};
    create::create_object(*sim, "Allied_Depot_Compound", at, sim::IDENTITY3);
  }
  // Their first step makes every spawner's jeep; from then on their slots are taken.
  damage::spawner_step(*sim, 1.0f / 30);
  return sim;
}

void BM_SupplyStep200Depots(benchmark::State& state) {
  auto sim = busy_round();
  for (auto _ : state) {
    sim->time += sim->dt;
    sim->tick += 1;
    supply::step(*sim);
  }
  state.counters["depots"] = static_cast<double>(sim->supply_depots.size());
  state.counters["events"] = static_cast<double>(sim->supply_log.size());
}
BENCHMARK(BM_SupplyStep200Depots)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SpawnerStep500Spawners(benchmark::State& state) {
  auto sim = busy_round();
  for (auto _ : state) {
    sim->tick += 1;
    damage::spawner_step(*sim, 1.0f / 30);
  }
  state.counters["spawners"] = static_cast<double>(sim->spawners.size());
  state.counters["respawns"] = static_cast<double>(sim->respawn_log.size());
}
BENCHMARK(BM_SpawnerStep500Spawners)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
