// The simulation's share of the server's step for 64 clients on the synthetic game: the same game and packets as the
// whole-step bench, but only the step's first half (the inputs, the game step with its 8 bots, the radio) is timed;
// the packets and the snapshots run with the clock stopped, so the game moves exactly as it does there.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "gamemaker/demo_level.h"
#include "server/game.h"
#include "sim/players/player_rules.h"

namespace {

inline constexpr size_t CLIENTS = 64;
inline constexpr size_t BOTS = 8;

struct TickBench {
  server::ServerGame game{.sim = server::new_game(gamemaker::demo_level_or_stop(), BOTS)};
  std::vector<size_t> slots;
  std::vector<std::optional<uint64_t>> acks = std::vector<std::optional<uint64_t>>(CLIENTS);

  TickBench() {
    game.sim.start_countdown = 0;
    game.sim.round_running = true;
    game.view_distance_m = server::view_distance(gamemaker::demo_level_or_stop().registry.settings);
    for (size_t i = 0; i < CLIENTS; ++i) {
      const sim::PlayerRow row = players::join(game.sim, static_cast<base::Side>(i % 3));
      slots.push_back(server::add_client(game, row.value));
      server::unique_name(game, slots.back(), "Client");
    }
  }

  void packets() {
    for (size_t i = 0; i < CLIENTS; ++i) {
      const float turn = static_cast<float>((game.sim.tick + i) % 7) - 3.0f;
      server::ClientPacket packet{.ack = acks[i],
                                  .actions = {{.step = game.sim.tick + 1,
                                               .inputs = {{.index = 0, .value = 1.0f}, {.index = 5, .value = turn}}}},
                                  .spawn = server::SpawnRequest{.kit = static_cast<uint8_t>(i % 5)}};
      server::client_packet(game, slots[i], server::encode_client_packet(packet));
    }
  }

  void send() {
    for (const auto& [slot, payload] : server::snapshots(game)) acks[slot] = game.sim.tick;
  }
};

void BM_ServerStepSimulationOnly64Clients(benchmark::State& state) {
  TickBench bench;
  for (int i = 0; i < 300; ++i) {
    bench.packets();
    server::advance(bench.game);
    bench.send();
  }
  for (auto _ : state) {
    state.PauseTiming();
    bench.packets();
    state.ResumeTiming();
    server::advance(bench.game);
    state.PauseTiming();
    bench.send();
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
