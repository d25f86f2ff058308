// The server's whole step for 64 clients on the synthetic game, in process and without sockets: each client's
// packet filed (an acknowledgement of its newest snapshot, the inputs of the next tick, a spawn choice), the game
// step with its 8 bots, and one snapshot per client cut to the 1200-byte budget. Time per iteration is the CPU of
// one step; the counters give the bytes each client receives per second and the mean snapshot.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gamemaker/demo_level.h"
#include "server/game.h"
#include "sim/level.h"
#include "sim/players/player_rules.h"
#include "sim/replica/encoding.h"

namespace {

inline constexpr size_t CLIENTS = 64;
inline constexpr size_t BOTS = 8;


struct Bench {
  server::ServerGame game{.sim = server::new_game(gamemaker::demo_level_or_stop(), BOTS)};
  std::vector<size_t> slots;
  std::vector<std::optional<uint64_t>> acks = std::vector<std::optional<uint64_t>>(CLIENTS);

  Bench() {
    game.sim.start_countdown = 0;
    game.sim.round_running = true;
    game.view_distance_m = server::view_distance(gamemaker::demo_level_or_stop().registry.settings);
    for (size_t i = 0; i < CLIENTS; ++i) {
      const sim::PlayerRow row = players::join(game.sim, static_cast<base::Side>(i % 3));
      slots.push_back(server::add_client(game, row.value));
      server::unique_name(game, slots.back(), "Client");
    }
  }

  // One step as the endpoint runs it; returns the snapshot bytes sent.
  uint64_t step() {
    for (size_t i = 0; i < CLIENTS; ++i) {
      const float turn = static_cast<float>((game.sim.tick + i) % 7) - 3.0f;
      server::ClientPacket packet{.ack = acks[i],
                                  .actions = {{.step = game.sim.tick + 1,
                                               .inputs = {{.index = 0, .value = 1.0f}, {.index = 5, .value = turn}}}},
                                  .spawn = server::SpawnRequest{.kit = static_cast<uint8_t>(i % 5)}};
      server::client_packet(game, slots[i], server::encode_client_packet(packet));
    }
    uint64_t bytes = 0;
    for (const auto& [slot, payload] : server::step(game)) {
      bytes += payload.size() + 1;  // and the type byte
      acks[slot] = game.sim.tick;  // slots 0 to 63, in order
    }
    return bytes;
  }
};

void BM_ServerStep64Clients(benchmark::State& state) {
  Bench bench;
  for (int i = 0; i < 300; ++i) bench.step();  // everyone joined, spawned and caught up
  uint64_t bytes = 0, steps = 0;
  for (auto _ : state) {
    bytes += bench.step();
    steps += 1;
  }
  const double per_step = static_cast<double>(bytes) / static_cast<double>(steps);
  state.counters["bytes_per_client_s"] = per_step * 30.0 / static_cast<double>(CLIENTS);
  state.counters["snapshot_bytes"] = per_step / static_cast<double>(CLIENTS);
  state.counters["objects"] = static_cast<double>(bench.game.sim.control_objects.size());
}
BENCHMARK(BM_ServerStep64Clients)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
