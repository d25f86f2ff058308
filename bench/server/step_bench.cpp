// The server's whole step for 64 clients on the synthetic game, in process and without sockets: each client's
// packet filed (an acknowledgement of its newest snapshot, the inputs of the next tick, a spawn choice), the game
// step with its 8 bots, and one snapshot per client cut to the 1200-byte budget. Time per iteration is the CPU of
// one step; the counters give the bytes each client receives per second and the mean snapshot.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_game.h"

namespace {

using bench_game::CLIENTS;

// One step as the endpoint runs it; returns the snapshot bytes sent.
uint64_t step(bench_game::ServerBenchGame& bench) {
  bench.packets();
  return bench.receive(server::step(bench.game));
}

void BM_ServerStep64Clients(benchmark::State& state) {
  bench_game::ServerBenchGame bench;
  for (int i = 0; i < 300; ++i) step(bench);  // everyone joined, spawned and caught up
  uint64_t bytes = 0, steps = 0;
  for (auto _ : state) {
    bytes += step(bench);
    steps += 1;
  }
  const double per_step = static_cast<double>(bytes) / static_cast<double>(steps);
  state.counters["bytes_per_client_s"] = per_step * 30.0 / static_cast<double>(CLIENTS);
  state.counters["snapshot_bytes"] = per_step / static_cast<double>(CLIENTS);
  state.counters["objects"] = static_cast<double>(bench.game.sim.control_objects.size());
}
BENCHMARK(BM_ServerStep64Clients)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
