// The endpoint's creation, the fixed-rate loop and the sending of snapshots. The loop keeps steps of 1/30 s
// against one monotonic clock reading taken at its start; a stall of more than five steps drops the excess instead
// of running a burst.
#include "server/endpoint.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <limits>

#include "fmt/core.h"

namespace udp {

namespace {

// Sets up the server, paces the game against the clock and sends each peer its snapshot. run ties
// these together by giving run_schedule three hooks: a step receives, advances the game and sends;
// an idle slice only receives; a status prints a line. The peer table is shared by receiving,
// sending and drop_silent, and a peer's slot number links it to its payload in the game.
uint64_t steps_due(double elapsed_s) {
  const double due = std::floor(elapsed_s / server::STEP_S);
  // Written as a negation so that NaN also gives 0, along with negative times.
  if (!(due > 0)) return 0;
  // The constant rounds to 2^64 as a double, and casting that or more to uint64_t is undefined, so
  // such values stop at the maximum.
  if (due >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(due);
}

}  // namespace

tl::expected<UdpServer, std::string> UdpServer::create(std::string_view address, uint16_t port, std::string mod,
                                                       std::string level, std::string mode, const KeySource& keys) {
  auto socket = base::UdpSocket::bind(address, port);
  if (!socket) return tl::unexpected("bind: " + socket.error().text());
  std::array<uint8_t, 16> key_bytes{};
  // A failed draw ends creation before a server exists, so none runs on the zeroed bytes above.
  if (auto drawn = keys(key_bytes); !drawn) return tl::unexpected("ticket keys: " + drawn.error().text());
  UdpServer server{.mod = std::move(mod), .level = std::move(level), .mode = std::move(mode),
                   .recv_buffer = std::vector<uint8_t>(base::MAX_UDP_PAYLOAD_BYTES), .socket = std::move(*socket)};
  std::memcpy(server.ticket_keys.data(), key_bytes.data(), key_bytes.size());
  return server;
}

void run_schedule(const Clock& clock, std::optional<uint64_t> limit, const LoopHooks& hooks) {
  if (limit && *limit == 0) return;
  const double start = clock.now();
  double last_status = clock.now();
  uint64_t done = 0;
  for (;;) {
    uint64_t due = steps_due(clock.now() - start);
    while (due <= done) {
      // The deadline is counted from the start, not from the last wake, so oversleeping does not
      // add up: with 29 steps done, the next is due at 1.0 s.
      const double wait = static_cast<double>(done + 1) * server::STEP_S - (clock.now() - start);
      // The clock may have passed the deadline since the last check, hence the floor of 0. The
      // upper bound keeps the socket read during long waits.
      clock.sleep(std::min(std::max(wait, 0.0), IDLE_SLICE_S));
      hooks.idle();
      due = steps_due(clock.now() - start);
    }
    const uint64_t n = std::min(due - done, MAX_STEPS_PER_WAKE);
    for (uint64_t i = 0; i < n; ++i) hooks.step();
    if (clock.now() - last_status > STATUS_EVERY_S) {
      last_status = clock.now();
      hooks.status();
    }
    // Dropped steps count toward the limit, so a limited run can call step fewer times than the
    // limit says.
    if (limit && due >= *limit) return;
    // Set to due, not to the steps run; this is what drops the excess. With 10 done and 18 due,
    // five run, three are lost and the next wait is for step 19.
    done = due;
  }
}

namespace {

// Whether the Snapshot datagram of a payload fits; says so on standard error when it does not.
bool snapshot_fits(std::span<const uint8_t> payload) {
  // Strictly less, because the type byte needs one byte of the datagram too.
  if (payload.size() < base::MAX_UDP_PAYLOAD_BYTES) return true;
  std::fputs(fmt::format("udp: a snapshot of {} B does not fit a datagram\n", payload.size()).c_str(), stderr);
  return false;
}

}  // namespace

std::optional<std::vector<uint8_t>> snapshot_datagram(std::span<const uint8_t> payload) {
  if (!snapshot_fits(payload)) return std::nullopt;
  std::vector<uint8_t> datagram;
  datagram.reserve(payload.size() + 1);
  datagram.push_back(static_cast<uint8_t>(server::PacketType::Snapshot));
  datagram.insert(datagram.end(), payload.begin(), payload.end());
  return datagram;
}

void send_snapshots(UdpServer& server, server::ServerGame& game) {
  // The game advances even when no peer is connected.
  const auto& payloads = server::step(game);
  if (payloads.empty()) return;
  for (const auto& [address, peer] : server.peers) {
    for (const auto& [slot, payload] : payloads) {
      if (slot != peer.slot) continue;
      // The step keeps the type byte in front of each payload: the datagram is sent from there, without a copy.
      if (snapshot_fits(payload)) (void)server.socket.send_to(server::datagram_of(payload), address);
      break;
    }
  }
}

void drop_silent(UdpServer& server, std::vector<size_t>& out) {
  const double now = server.clock.now();
  for (auto it = server.peers.begin(); it != server.peers.end();) {
    const auto silence = static_cast<float>(now - it->second.last_heard_s);
    if (silence >= SILENCE_LIMIT_S) {
      std::fputs(fmt::format("{}: no word in {} s, dropped\n", base::text(it->first), SILENCE_LIMIT_S).c_str(), stderr);
      // The slot is saved before erase destroys the peer, so the caller can still learn which one
      // to release.
      out.push_back(it->second.slot);
      it = server.peers.erase(it);
    } else {
      ++it;
    }
  }
}

void run(server::ServerGame& game, UdpServer& server, std::optional<uint64_t> limit) {
  // Receiving comes before the step, so inputs that have just arrived are filed in time for it.
  const LoopHooks hooks{
      .step = [&] { receive(server, game); send_snapshots(server, game); },
      .idle = [&] { receive(server, game); },
      .status = [&] {
        std::array<int32_t, 2> tickets{};
        if (game.sim.conquest) tickets = game.sim.conquest->tickets_left;
        std::fputs(fmt::format("step {}: {} clients, tickets {} {}\n", game.sim.tick, server.peers.size(), tickets[0],
                               tickets[1]).c_str(), stderr);
      }};
  run_schedule(server.clock, limit, hooks);
}

}  // namespace udp
