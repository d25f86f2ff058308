// The bodies' share of a tick: the vehicle step (prepare and forces) of every craft and the settle step of every
// body, for 64 soldiers and 40 vehicles (ten of each demo vehicle) made by the object factory on the demo level,
// awake, their engines running on a held throttle. The 64-player tick of tick_bench.cpp holds this work since
// the vehicle step and the settling joined the tick.
#include <benchmark/benchmark.h>

#include <vector>

#include "gamemaker/demo_level.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/soldier_anims.h"
#include "physics/craft_step.h"
#include "physics/physics.h"
#include "sim/level.h"
#include "sim/spawn.h"

namespace {

constexpr int SOLDIERS = 64;
constexpr int VEHICLES_EACH = 10;

void BM_BodiesStep64Soldiers40Vehicles(benchmark::State& state) {
  sim::Sim sim = sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  std::vector<sim::ObjectRow> rows;
  auto make = [&](std::string_view name, sim::Vec3 at) {
    if (const auto row = sim::spawn_control_object(sim, name, at, {})) rows.push_back(*row);
  };
  for (int i = 0; i < SOLDIERS; ++i) make(gamemaker::DEMO_SOLDIER_1, {100.0f + 2.0f * static_cast<float>(i), 25, 100});
  for (int i = 0; i < VEHICLES_EACH; ++i) {
    const float x = 50.0f + 30.0f * static_cast<float>(i);
    for (std::string_view v : gamemaker::DEMO_VEHICLES) make(v, {x, 300, 200});
  }
  if (rows.size() != SOLDIERS + 4 * VEHICLES_EACH) {
    state.SkipWithError("the demo level did not make every object");
    return;
  }
  for (sim::ObjectRow r : rows) {
    sim::Craft& craft = sim.control_objects[r].mover.craft;
    craft.inputs.fill(1.0f);
    for (sim::CraftPart& part : craft.parts) {
      if (sim::EnginePart* e = sim::engine_of(part)) e->state.running = true;
    }
  }
  const craft::GroundProbe probe{.ground = &sim.level.world};
  const float dt = 1.0f / 30;
  for (auto _ : state) {
    for (sim::ObjectRow r : rows) {
      sim::Mover& m = sim.control_objects[r].mover;
      m.body.position.y = 300;  // held in the air: no contact pass runs here
      m.body.rest_counter = sim::REST_COUNTER_AWAKE;
      if (!m.craft.parts.empty()) {
        craft::prepare(m.craft, m.body, dt, probe);
        craft::forces(m.craft, m.body, probe);
      }
      physics::settle_mover(m, dt);
    }
    benchmark::DoNotOptimize(sim.control_objects);
  }
  state.counters["bodies"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_BodiesStep64Soldiers40Vehicles)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
