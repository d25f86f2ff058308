// A recorded game on the demo level, played in process as the endpoint would play it: 8 bots, then 64 clients who
// join one a step, send inputs, spawn requests, radio calls and chat lines, walk their soldiers about, and
// acknowledge their snapshots in four ways (at once, five snapshots late, every tenth one, never); a quarter of
// them leave near the end and others join in their slots. The same game always gives the same snapshots.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/players/player_rules.h"
#include "game_fixture.h"
#include "server/datagrams.h"
#include "server/game.h"

namespace server::testing {

inline constexpr size_t RECORDED_CLIENTS = 64;
inline constexpr size_t RECORDED_BOTS = 8;
inline constexpr uint64_t RECORDED_JOINED_BY = 100;     // every client has joined and settled by this step
inline constexpr uint64_t RECORDED_STEADY_STEPS = 300;  // then this many steps without anyone joining or leaving
inline constexpr uint64_t RECORDED_LEAVING_AT = RECORDED_JOINED_BY + RECORDED_STEADY_STEPS;
inline constexpr uint64_t RECORDED_STEPS = RECORDED_LEAVING_AT + 80;

inline constexpr size_t RECORDED_PACKET_BYTES = 600;  // small enough that snapshots are cut

enum class AckHabit : uint8_t { AtOnce, Late, Seldom, Never };

struct RecordedClient {
  size_t slot = 0;
  uint64_t player = 0;  // row in the player table
  AckHabit habit = AckHabit::AtOnce;
  std::vector<uint64_t> received;  // ticks of the snapshots received, oldest first
  uint32_t radio_seq = 0;
  uint32_t chat_seq = 0;
  bool present = false;
};

struct RecordedGame {
  std::unique_ptr<ServerGame> game = demo_game(RECORDED_BOTS);
  std::vector<RecordedClient> clients;
  uint64_t step_number = 0;
  uint64_t leaving_at = RECORDED_LEAVING_AT;  // the first step of the departures

  // The recorded game; a longer steady stretch, for counting, leaves the steps before it as they are.
  explicit RecordedGame(uint64_t steady_steps = RECORDED_STEADY_STEPS)
      : leaving_at(RECORDED_JOINED_BY + steady_steps) {
    game->sim.start_countdown = 0;
    game->packet_bytes = RECORDED_PACKET_BYTES;
    game->view_distance_m = view_distance(demo_level().registry.settings);
  }

  void join(size_t i) {
    const sim::PlayerRow row = players::join(game->sim, static_cast<base::Side>(i % 3));
    RecordedClient c{.slot = add_client(*game, row.value), .player = row.value, .habit = static_cast<AckHabit>(i % 4), .present = true};
    unique_name(*game, c.slot, i % 5 == 0 ? "Client" : "Player " + std::to_string(i));
    if (i < clients.size()) {
      clients[i] = c;
    } else {
      clients.push_back(c);
    }
  }

  std::optional<uint64_t> ack_of(const RecordedClient& c) const {
    if (c.received.empty()) return std::nullopt;
    switch (c.habit) {
      case AckHabit::AtOnce: return c.received.back();
      case AckHabit::Late: return c.received.size() > 5 ? std::optional(c.received[c.received.size() - 6]) : std::nullopt;
      case AckHabit::Seldom: return c.received[(c.received.size() - 1) / 10 * 10];
      case AckHabit::Never: return std::nullopt;
    }
    return std::nullopt;
  }

  // What every present client files before the step.
  void file_packets() {
    for (size_t i = 0; i < clients.size(); ++i) {
      RecordedClient& c = clients[i];
      if (!c.present) continue;
      const uint64_t t = game->sim.tick;
      const float turn = static_cast<float>((t + i) % 7) - 3.0f;
      ClientPacket packet{.ack = ack_of(c),
                          .actions = {{.step = t + 1,
                                       .inputs = {{.index = 0, .value = 1.0f},
                                                  {.index = 5, .value = turn},
                                                  {.index = 2, .value = 0.37f}}}},
                          .spawn = SpawnRequest{.kit = static_cast<uint8_t>(i % 5)}};
      if ((t + i) % 50 == 0) packet.radio.push_back({.seq = ++c.radio_seq, .menu = 1, .item = static_cast<uint8_t>(i % 4)});
      if ((t + 3 * i) % 40 == 0) {
        packet.chat.push_back({.seq = c.chat_seq++, .to_all = i % 2 == 0, .text = "hello from " + std::to_string(i)});
      }
      client_packet(*game, c.slot, encode_client_packet(packet));
    }
  }

  // Joins and departures of this step, before the packets.
  void arrivals_and_departures() {
    if (step_number < RECORDED_CLIENTS) join(step_number);
    if (step_number >= leaving_at && step_number < leaving_at + RECORDED_CLIENTS / 4) {
      const size_t i = (step_number - leaving_at) * 4 + 1;
      remove_player(*game, clients[i].slot);
      clients[i].present = false;
    }
    if (step_number >= leaving_at + 40 && step_number < leaving_at + 40 + RECORDED_CLIENTS / 8) {
      join((step_number - leaving_at - 40) * 8 + 1);
    }
  }

  // One step of the recorded game: joins and departures, the packets filed, the game step; returns what the
  // step sent (slot, payload) after the clients have noted what they received.
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> play_one() {
    prepare_step();
    const auto& sent = step(*game);
    note(sent);
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> payloads;
    for (const auto& [slot, payload] : sent) payloads.emplace_back(slot, std::vector<uint8_t>(payload.begin(), payload.end()));
    step_number += 1;
    return payloads;
  }

  void prepare_step() {
    arrivals_and_departures();
    file_packets();
    move_soldiers();
  }

  // No soldier step exists yet to turn the inputs into motion, so the clients' soldiers are walked here: each
  // turns a quarter every half second, out of step with the others, and walks where it faces. Exact quarter turns
  // and a fixed speed keep the walk free of sines, so that every system walks it to the same bits.
  void move_soldiers() {
    static constexpr sim::Mat3 QUARTERS[4] = {{1, 0, 0, 0, 1, 0, 0, 0, 1},
                                              {0, 0, -1, 0, 1, 0, 1, 0, 0},
                                              {-1, 0, 0, 0, 1, 0, 0, 0, -1},
                                              {0, 0, 1, 0, 1, 0, -1, 0, 0}};
    const uint64_t t = game->sim.tick;
    for (size_t i = 0; i < clients.size(); ++i) {
      if (!clients[i].present || i % 6 == 5) continue;
      const sim::Player& p = game->sim.players[sim::PlayerRow(clients[i].player)];
      if (!p.soldier || !p.in_play || !game->sim.control_objects.contains(*p.soldier)) continue;
      sim::ControlObject& o = game->sim.control_objects[*p.soldier];
      if (o.removed || o.in_vehicle) continue;
      const sim::Mat3& facing = QUARTERS[(t / 15 + i) % 4];
      sim::BodyState& body = o.mover.body;
      body.orientation = facing;
      body.velocity = sim::Vec3{facing[6], facing[7], facing[8]} * 3.0f;  // the local z axis: forward
      body.position = body.position + body.velocity * (1.0f / 30.0f);
    }
  }

  template <class Payloads>
  void note(const Payloads& payloads) {
    for (const auto& entry : payloads) {
      for (RecordedClient& c : clients) {
        if (c.present && c.slot == entry.first) c.received.push_back(game->sim.tick);
      }
    }
  }
};

}  // namespace server::testing
