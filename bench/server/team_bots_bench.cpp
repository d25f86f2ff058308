// The server's whole step with team bots on the demo level, after two simulated minutes of play: 64 bots alone, 48
// bots beside 16 clients (a full house of 64 players), and 16 bots alone. Each step is timed on its own, so the
// counters give the median and the 99th percentile in ms, the median per bot in µs, and the bots' share of the
// step (the bot phase of the tick times itself while `time_bot_phase` is set: the same run, not a second one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/system.h"
#include "bots/attach/attach.h"
#include "game/players/player_rules.h"
#include "gamemaker/demo_level.h"
#include "server/game.h"

namespace {

constexpr int WARM_STEPS = 120 * 30;  // two simulated minutes
constexpr int TIMED_STEPS = 900;      // thirty seconds more, each timed

struct TeamBotsGame {
  server::ServerGame game;
  std::vector<size_t> slots;
  std::vector<std::optional<uint64_t>> acks;

  TeamBotsGame(size_t bots, size_t clients) : game{.sim = make_sim(bots)}, acks(clients) {
    game.view_distance_m = server::view_distance(gamemaker::demo_level_or_stop().registry.settings);
    for (size_t i = 0; i < clients; ++i) {
      const sim::PlayerRow row = players::join(game.sim, i % 2 == 0 ? base::Side::One : base::Side::Two);
      slots.push_back(server::add_client(game, row.value));
      server::unique_name(game, slots.back(), "Client");
    }
    // The house a server started with `--bots` for all its players keeps: the clients take bots' places.
    game.sim.bot_target = bots + clients;
  }

  static sim::Sim make_sim(size_t bots) {
    bot_api::set_team_bots(true);
    sim::Sim s = server::new_game(gamemaker::demo_level_or_stop(), bots);
    s.start_countdown = 0;
    s.round_running = true;
    return s;
  }

  // One step as the endpoint runs it: every client's packet filed (its newest snapshot acknowledged, forward and a
  // turn that cycles, a spawn choice), the step, the snapshots taken as received.
  void step() {
    for (size_t i = 0; i < slots.size(); ++i) {
      const float turn = static_cast<float>((game.sim.tick + i) % 7) - 3.0f;
      server::ClientPacket packet{.ack = acks[i],
                                  .actions = {{.step = game.sim.tick + 1,
                                               .inputs = {{.index = 0, .value = 1.0f}, {.index = 5, .value = turn}}}},
                                  .spawn = server::SpawnRequest{.kit = static_cast<uint8_t>(i % 5)}};
      server::client_packet(game, slots[i], server::encode_client_packet(packet));
    }
    for (const auto& [slot, payload] : server::step(game)) acks[slot] = game.sim.tick;
  }
};

void BM_ServerStepTeamBots(benchmark::State& state) {
  const auto bots = static_cast<size_t>(state.range(0));
  const auto clients = static_cast<size_t>(state.range(1));
  TeamBotsGame bench(bots, clients);
  for (int i = 0; i < WARM_STEPS; ++i) bench.step();
  std::vector<double> times;
  times.reserve(TIMED_STEPS);
  bench.game.sim.time_bot_phase = true;
  bench.game.sim.bot_phase_seconds = 0;
  double total = 0;
  for (auto _ : state) {
    const double started = base::monotonic_seconds();
    bench.step();
    times.push_back(base::monotonic_seconds() - started);
    total += times.back();
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  size_t playing = 0;
  for (const auto& [row, slot] : bench.game.sim.bot_slots) playing += slot.view.soldier ? 1 : 0;
  state.counters["median_ms"] = median * 1e3;
  state.counters["p99_ms"] = p99 * 1e3;
  state.counters["us_per_bot"] = median * 1e6 / static_cast<double>(bots);
  state.counters["bot_share"] = total > 0 ? bench.game.sim.bot_phase_seconds / total : 0.0;
  state.counters["bots"] = static_cast<double>(bench.game.sim.controllers.size());
  state.counters["bots_in_play"] = static_cast<double>(playing);
}
BENCHMARK(BM_ServerStepTeamBots)
    ->ArgNames({"bots", "clients"})
    ->Args({64, 0})
    ->Args({48, 16})
    ->Args({16, 0})
    ->Iterations(TIMED_STEPS)
    ->Unit(benchmark::kMillisecond);

}  // namespace
