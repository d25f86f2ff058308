// One server step's snapshot work on a 500-object world with 64 clients: the capture once, then for every client
// the difference against the baseline it acknowledged (a few ticks old) and the encoding, with and without the
// application that makes its next baseline. Reported in µs per step; every tick moves the vehicles and soldiers.
// The first two run the owning records (diff, apply, encode) once per client; the third runs the server's path:
// the capture written over a kept one, one difference shared by the clients that acknowledged the same tick, and
// each client's payload encoded from views into it, into a kept buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>

#include "replica/capture.h"
#include "replica/delta.h"
#include "replica/delta_view.h"
#include "replica/encoding.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace {

constexpr int OBJECTS = 500;
constexpr int CLIENTS = 64;
constexpr int ACK_LAG_TICKS = 3;  // a client's acknowledged baseline is this many ticks old

struct World {
  sim::Level level;
  sim::Sim sim = sim::Sim::create(level, 1.0 / 30.0);

  World() {
    for (int i = 0; i < OBJECTS; ++i) {
      sim::ControlObject o{.template_name = i % 5 == 0 ? "Sherman" : "USSoldier",
                           .team = i % 2 ? sim::Side::One : sim::Side::Two};
      o.mover.body.position = {static_cast<float>(i % 40) * 25.0f, 10.0f, static_cast<float>(i / 40) * 25.0f};
      o.mover.body.orientation = sim::rotation_from_angles(static_cast<float>(i), 0, 0);
      o.armour = sim::Armour{.hit_points = 100};
      if (i % 5 == 0) {
        for (int p = 0; p < 8; ++p) o.mover.craft.parts.push_back(sim::CraftPart{.bundle = sim::RotationalBundle{}});
      } else {
        o.soldier_anim.emplace();
      }
      sim.control_objects.push_back(std::move(o));
    }
    for (int i = 0; i < CLIENTS; ++i) {
      sim::Player p{.soldier = sim::ObjectRow(static_cast<uint64_t>(i * 5 + 1)), .name = "player",
                    .team = i % 2 ? sim::Side::One : sim::Side::Two, .in_play = true};
      sim.players.push_back(std::move(p));
    }
  }

  // Moves every object a little, turns the vehicles' parts and gives every client's soldier inputs.
  void tick() {
    ++sim.tick;
    const float t = static_cast<float>(sim.tick) / 30.0f;
    for (uint64_t i = 0; i < sim.control_objects.size(); ++i) {
      sim::ControlObject& o = sim.control_objects[sim::ObjectRow(i)];
      sim::BodyState& body = o.mover.body;
      body.velocity = {std::sin(t + static_cast<float>(i)) * 5.0f, 0, std::cos(t) * 5.0f};
      body.position = body.position + body.velocity * (1.0f / 30.0f);
      body.orientation = sim::rotation_from_angles(t * 10.0f + static_cast<float>(i), 0, 0);
      for (sim::CraftPart& part : o.mover.craft.parts) part.bundle->angle = sim::Vec3{t * 3.0f, 0, 0};
    }
    const sim::ControlInput inputs[] = {{0, 0.5f}, {1, -0.25f}, {7, 1.0f}};
    for (uint64_t p = 0; p < sim.players.size(); ++p) replica::apply_inputs(sim, p, inputs);
  }
};

void snapshot_step(benchmark::State& state, bool with_apply) {
  World world;
  std::deque<replica::Replica> history;
  for (int i = 0; i <= ACK_LAG_TICKS; ++i) {
    world.tick();
    history.push_back(replica::capture(world.sim));
  }
  size_t bytes = 0;
  for (auto _ : state) {
    world.tick();
    replica::Replica current = replica::capture(world.sim);
    const replica::Replica& baseline = history.front();
    for (int c = 0; c < CLIENTS; ++c) {
      replica::ReplicaDelta delta = replica::diff(current, &baseline);
      if (with_apply) benchmark::DoNotOptimize(replica::apply(&baseline, delta));
      std::vector<uint8_t> payload = replica::encode(delta).value();
      bytes += payload.size();
      benchmark::DoNotOptimize(payload);
    }
    history.pop_front();
    history.push_back(std::move(current));
  }
  state.counters["payload_bytes"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations() * CLIENTS));
}

// The server's path: every client acknowledged the same tick, so one difference serves them all.
void BM_SharedCaptureDiffEncode64Clients500Objects(benchmark::State& state) {
  World world;
  // The current capture and the ACK_LAG_TICKS + 1 before it, as the other benchmarks keep them.
  std::vector<replica::Replica> ring(ACK_LAG_TICKS + 2);
  size_t next = 0;
  for (int i = 0; i <= ACK_LAG_TICKS; ++i) {
    world.tick();
    replica::capture_into(ring[next], world.sim);
    next = (next + 1) % ring.size();
  }
  replica::Diff diff;
  std::vector<const replica::ObjectChange*> objects;
  std::vector<const replica::PlayerEntry*> players;
  std::vector<const replica::NameEntry*> names;
  std::vector<const replica::InputsEntry*> inputs;
  std::vector<std::vector<uint8_t>> payloads(CLIENTS);
  size_t bytes = 0;
  for (auto _ : state) {
    world.tick();
    replica::Replica& current = ring[next];
    replica::capture_into(current, world.sim);
    const replica::Replica& baseline = ring[(next + 1) % ring.size()];
    next = (next + 1) % ring.size();
    replica::diff_into(diff, current, &baseline);
    objects.clear();
    players.clear();
    names.clear();
    inputs.clear();
    objects.assign(diff.objects.begin(), diff.objects.end());
    for (const auto& p : diff.players) players.push_back(&p);
    for (const auto& n : diff.names) names.push_back(&n);
    for (const auto& in : diff.inputs) inputs.push_back(&in);
    const replica::DeltaView view{.tick = diff.tick, .base_tick = diff.base_tick, .conquest = diff.conquest,
                                  .players = players, .player_count = diff.player_count, .names = names,
                                  .inputs = inputs, .object_count = diff.object_count, .objects = objects,
                                  .events_until = diff.tick, .ctf = diff.ctf, .placed = diff.placed,
                                  .placed_gone = diff.placed_gone, .round = diff.round, .settings = diff.settings};
    for (auto& payload : payloads) {
      (void)replica::encode_into(view, payload, 0);
      bytes += payload.size();
    }
    benchmark::DoNotOptimize(payloads);
  }
  state.counters["payload_bytes"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations() * CLIENTS));
}
BENCHMARK(BM_SharedCaptureDiffEncode64Clients500Objects)->Unit(benchmark::kMicrosecond);

void BM_CaptureDiffEncode64Clients500Objects(benchmark::State& state) { snapshot_step(state, false); }
BENCHMARK(BM_CaptureDiffEncode64Clients500Objects)->Unit(benchmark::kMicrosecond);

void BM_CaptureDiffApplyEncode64Clients500Objects(benchmark::State& state) { snapshot_step(state, true); }
BENCHMARK(BM_CaptureDiffApplyEncode64Clients500Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
