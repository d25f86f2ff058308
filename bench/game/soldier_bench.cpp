// The soldier step of the soldiers in play in the 64-player match of the tick benchmark (`match_64.h`), in
// microseconds per soldier, and its share of the tick they play in. Each iteration steps a copy of every living
// unseated soldier of the 64 with the inputs his client just gave him, as the tick's object step then steps the
// soldier himself; the game itself runs on untouched, its tick timed apart for the share.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "match_64.h"
#include "game/tick/soldier_step.h"

namespace {

void BM_SoldierStep64(benchmark::State& state) {
  match_64::Match match;
  match.play(match_64::WARM_UP_TICKS);
  const match_64::Tally before = match.tally;
  const auto dt = static_cast<float>(match.sim.dt);
  std::vector<sim::ControlObject> copies(match_64::PLAYERS);
  using Clock = std::chrono::steady_clock;
  double step_s = 0;
  double tick_s = 0;
  uint64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    match.note();
    match.decide();
    match.write_inputs();
    size_t n = 0;
    for (sim::PlayerRow row : match.rows) {
      const sim::Player& p = match.sim.players[row];
      if (!p.in_play || !p.soldier) continue;
      const sim::ControlObject& o = match.sim.control_objects[*p.soldier];
      if (o.removed || o.in_vehicle || !o.soldier_anim) continue;
      copies[n++] = o;
    }
    state.ResumeTiming();
    const auto a = Clock::now();
    for (size_t k = 0; k < n; ++k) soldier::tick(copies[k], dt, match.sim.level.world);
    const auto b = Clock::now();
    state.PauseTiming();
    match.advance();
    tick_s += std::chrono::duration<double>(Clock::now() - b).count();
    state.ResumeTiming();
    step_s += std::chrono::duration<double>(b - a).count();
    steps += n;
  }
  match.note();
  state.counters["us_per_soldier"] = steps > 0 ? step_s / static_cast<double>(steps) * 1e6 : 0.0;
  state.counters["share_of_tick"] = tick_s > 0 ? step_s / tick_s : 0.0;
  state.counters["in_play"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
  if (match.tally.deaths == before.deaths || match.tally.spawns == before.spawns) {
    state.SkipWithError("nobody died and came back while the match was timed: it is not in play");
  }
}
BENCHMARK(BM_SoldierStep64)
    ->Iterations(match_64::TIMED_TICKS)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
