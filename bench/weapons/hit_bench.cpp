// Segment tests against objects, as a projectile's step makes them: one segment through the demo tank tested part
// by part, and one through the demo soldier's head tested against his bone capsules (µs per test). The part
// test appends into a kept list, as the steady step does.
#include <benchmark/benchmark.h>

#include <vector>

#include "gamemaker/demo_level.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/soldier_anims.h"
#include "physics/soldier_animation.h"
#include "sim/sim.h"
#include "sim/spawn.h"

namespace {

void BM_PartHitsOfAVehicle(benchmark::State& state) {
  sim::Sim sim = sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  const auto tank = sim::spawn_control_object(sim, gamemaker::DEMO_TANK, {100, 40, 100}, {30, 0, 0});
  if (!tank) {
    state.SkipWithError("no demo tank");
    return;
  }
  const sim::ControlObject& o = sim.control_objects[*tank];
  std::vector<sim::HitRecord> hits;
  for (auto _ : state) {
    hits.clear();
    skeleton::collect_part_hits(o.mover.parts, o.mover.body, {90, 41, 100}, {20, 0, 0}, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  if (hits.empty()) state.SkipWithError("the segment misses the tank");
}
BENCHMARK(BM_PartHitsOfAVehicle)->Unit(benchmark::kMicrosecond);

void BM_BoneHitOfASoldier(benchmark::State& state) {
  sim::Sim sim = sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  const auto soldier = sim::spawn_control_object(sim, gamemaker::DEMO_SOLDIER_1, {100, 40, 100}, {30, 0, 0});
  if (!soldier || !sim.control_objects[*soldier].soldier_anim->skeleton) {
    state.SkipWithError("no demo soldier with a skeleton");
    return;
  }
  const sim::ControlObject& o = sim.control_objects[*soldier];
  // At head height: the head's joint stands 1.67 m above the root, which lies 0.85 m below the body.
  sim::BoneHit hit;
  for (auto _ : state) {
    hit = skeleton::segment_hit(*o.soldier_anim->skeleton, o.mover.body.orientation, o.mover.body.position,
                                {90, 40.79f, 100}, {20, 0, 0});
    benchmark::DoNotOptimize(hit);
  }
  if (!hit.hit) state.SkipWithError("the segment misses the soldier");
}
BENCHMARK(BM_BoneHitOfASoldier)->Unit(benchmark::kMicrosecond);

}  // namespace
