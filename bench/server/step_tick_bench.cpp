// The simulation's share of the server's step for 64 clients on the synthetic game: the same game and packets as the
// whole-step bench, but only the step's first half (the inputs, the game step with its 8 bots, the radio) is timed;
// the packets and the snapshots run with the clock stopped, so the game moves exactly as it does there.
#include <benchmark/benchmark.h>

#include "bench_game.h"

namespace {

void BM_ServerStepSimulationOnly64Clients(benchmark::State& state) {
  bench_game::ServerBenchGame bench;
  for (int i = 0; i < 300; ++i) {
    bench.packets();
    server::advance(bench.game);
    bench.receive(server::snapshots(bench.game));
  }
  for (auto _ : state) {
    state.PauseTiming();
    bench.packets();
    state.ResumeTiming();
    server::advance(bench.game);
    state.PauseTiming();
    bench.receive(server::snapshots(bench.game));
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(bench.game.sim.control_objects.size());
}
// The step count is fixed (the argument), so that old and new code time the same stretch of the game: the first
// 700 steps after the warm-up are about what the whole-step bench runs; by the later steps vehicles have been
// wrecked and explode.
BENCHMARK(BM_ServerStepSimulationOnly64Clients)
    ->Arg(700)
    ->Iterations(700)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ServerStepSimulationOnly64Clients)
    ->Arg(3000)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
