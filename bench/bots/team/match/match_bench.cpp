// The match with team bots: the server's whole step (tick, capture, snapshots for nobody) with 16 and 32 team bots
// on the demo level, warmed for 20 s of play, in milliseconds per step and microseconds per bot; and the side's
// spawn choice for a squad member, in choices per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bots/attach/attach.h"
#include "bots/team/spawn_choice.h"
#include "gamemaker/demo_level.h"
#include "server/game.h"

namespace {

void BM_ServerStepTeamBots(benchmark::State& state) {
  const auto bots = static_cast<size_t>(state.range(0));
  bot_api::set_team_bots(true);
  server::ServerGame game{.sim = server::new_game(gamemaker::demo_level_or_stop(), bots)};
  game.sim.start_countdown = 0;
  game.sim.round_running = true;
  for (int i = 0; i < 600; ++i) (void)server::step(game);
  uint64_t steps = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(server::step(game));
    steps += 1;
  }
  // Seconds per bot and step; the report prints them with their prefix ("12u" is 12 µs).
  state.counters["per_bot"] = benchmark::Counter(static_cast<double>(steps * bots),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ServerStepTeamBots)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_SpawnChoice(benchmark::State& state) {
  bots::Team team = team::new_team(bots::fixed_team_switches());
  team.kit_roles = {{0, 1}, {1, 3}, {2, 4}, {3, 2}, {4, 0}};
  sim::SpawnInput in;
  in.player = sim::PlayerRow(3);
  in.team = sim::Side::One;
  in.time = 100;
  in.kit_count = 5;
  bots::Squad squad{.leader = 0, .members = {}};
  for (uint64_t p = 0; p < 16; ++p) {
    team.kits[p] = p % 5;
    if (p > 0 && p < 4) squad.members.push_back(p);
    in.players.push_back(sim::PlayerView{.friendly = true, .player = sim::PlayerRow(p), .team = sim::Side::One,
                                         .position = {static_cast<float>(p) * 40, 30, 500}});
  }
  team.squads.push_back(squad);
  for (uint64_t g = 0; g < 8; ++g) {
    in.points.push_back(sim::SpawnPointView{.id = g + 1, .spawners = 2,
                                            .position = {static_cast<float>(g) * 200, 30, 480}, .open = 1});
  }
  for (auto _ : state) benchmark::DoNotOptimize(team::choose_spawn(team, in));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SpawnChoice);

}  // namespace
