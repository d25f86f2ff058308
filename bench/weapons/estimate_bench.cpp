// The bots' damage estimate on the demo level: an answer from the level's cache (one lookup, the usual case) and
// the walk over the tank's collision faces that only the first ask of a weapon against a kind of target makes.
#include <benchmark/benchmark.h>

#include <memory>
#include <variant>

#include "gamemaker/demo_armour.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/demo_vehicles.h"
#include "sim/create/object_factory.h"
#include "sim/damage_estimate.h"
#include "sim/level_slots.h"
#include "sim/material_table.h"
#include "sim/sim.h"

namespace {

void BM_EstimateFromTheCache(benchmark::State& state) {
  sim::Sim sim = sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  const auto made = create::create_object(sim, gamemaker::DEMO_TANK, {1000, 100, 1000}, sim::IDENTITY3);
  if (!made || !std::holds_alternative<sim::ObjectRow>(*made)) {
    state.SkipWithError("no tank");
    return;
  }
  const sim::ObjectRow row = std::get<sim::ObjectRow>(*made);
  if (!damage::weapon_damage_estimate(sim, "PanzerIV_Cannon", row)) {
    state.SkipWithError("no estimate");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(damage::weapon_damage_estimate(sim, "PanzerIV_Cannon", row));
}
BENCHMARK(BM_EstimateFromTheCache)->Unit(benchmark::kNanosecond);

void BM_EstimateSurfaceWalk(benchmark::State& state) {
  sim::Sim sim = sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  const auto made = create::create_object(sim, gamemaker::DEMO_TANK, {1000, 100, 1000}, sim::IDENTITY3);
  if (!made || !std::holds_alternative<sim::ObjectRow>(*made)) {
    state.SkipWithError("no tank");
    return;
  }
  const sim::Mover& mover = sim.control_objects[std::get<sim::ObjectRow>(*made)].mover;
  const std::shared_ptr<const sim::MaterialTable> table = sim::material_table(sim.level);
  for (auto _ : state) {
    damage::SurfaceDamage sum;
    for (const sim::MoverPart& part : mover.parts) {
      if (part.collision_meshes.empty()) continue;
      const auto& meshes = part.collision_meshes;
      damage::add_surface_damage(sum, *(meshes.size() > 1 ? meshes[1] : meshes[0]), *table,
                                 gamemaker::SHELL_MATERIAL, gamemaker::SHELL_DAMAGE);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_EstimateSurfaceWalk)->Unit(benchmark::kNanosecond);

}  // namespace
