// The game both server-step benches run: the synthetic level with 8 bots and 64 clients joined on the three sides,
// each client sending every step an acknowledgement of its newest snapshot, the inputs of the next tick (forward,
// a turn that cycles) and a spawn choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/players/player_rules.h"
#include "gamemaker/demo_level.h"
#include "server/game.h"

namespace bench_game {

inline constexpr size_t CLIENTS = 64;
inline constexpr size_t BOTS = 8;

struct ServerBenchGame {
  server::ServerGame game{.sim = server::new_game(gamemaker::demo_level_or_stop(), BOTS)};
  std::vector<size_t> slots;
  std::vector<std::optional<uint64_t>> acks = std::vector<std::optional<uint64_t>>(CLIENTS);

  ServerBenchGame() {
    game.sim.start_countdown = 0;
    game.sim.round_running = true;
    game.view_distance_m = server::view_distance(gamemaker::demo_level_or_stop().registry.settings);
    for (size_t i = 0; i < CLIENTS; ++i) {
      const sim::PlayerRow row = players::join(game.sim, static_cast<base::Side>(i % 3));
      slots.push_back(server::add_client(game, row.value));
      server::unique_name(game, slots.back(), "Client");
    }
  }

  // Files every client's packet of this step, as the endpoint does.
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

  // Every client acknowledges the snapshot it was sent; returns the bytes sent, each with its type byte.
  template <class Payloads>
  uint64_t receive(const Payloads& sent) {
    uint64_t bytes = 0;
    for (const auto& [slot, payload] : sent) {
      bytes += payload.size() + 1;
      acks[slot] = game.sim.tick;
    }
    return bytes;
  }
};

}  // namespace bench_game
