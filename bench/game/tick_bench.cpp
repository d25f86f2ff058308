// One tick of a 64-player match in play on the demo level (`match_64.h`): 64 clients' soldiers spawned by the game,
// running, turning and firing through their inputs, dying and coming back. Timed is the server's share of a step
// (the inputs written, the tick with every phase, the logs trimmed), over the same stretch of the match each run:
// the 100 s after the sides have met. Time per iteration is microseconds per tick; the counters say what happened
// in the stretch.
#include <benchmark/benchmark.h>

#include "match_64.h"

namespace {

void BM_Tick64Players(benchmark::State& state) {
  match_64::Match match;
  match.play(match_64::WARM_UP_TICKS);
  const match_64::Tally before = match.tally;
  for (auto _ : state) {
    state.PauseTiming();
    match.note();
    match.decide();
    state.ResumeTiming();
    match.step();
  }
  match.note();
  const match_64::Tally& after = match.tally;
  const double ticks = static_cast<double>(state.iterations());
  state.counters["in_play"] = static_cast<double>(after.soldier_ticks - before.soldier_ticks) / ticks;
  state.counters["deaths"] = static_cast<double>(after.deaths - before.deaths);
  state.counters["respawns"] = static_cast<double>(after.spawns - before.spawns);
  state.counters["shots"] = static_cast<double>(after.shots - before.shots);
  state.counters["objects"] = static_cast<double>(match.sim.control_objects.size());
  if (after.deaths == before.deaths || after.spawns == before.spawns) {
    state.SkipWithError("nobody died and came back while the match was timed: it is not in play");
  }
}
// The tick count is fixed, so that old and new code time the same stretch of the match.
BENCHMARK(BM_Tick64Players)
    ->Iterations(match_64::TIMED_TICKS)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
