// Feeds the server's datagram dispatch, as the socket loop does but without a socket, a run of datagrams from four
// senders on a fresh game without bots (attaching bots makes the level's navigation mesh, minutes under the
// sanitizers), with game steps and clock jumps between them. An input is a list of
// records: one control byte (bits 0-1 the sender, bit 2 "give the datagram its sender's right ticket", bit 3 "step
// the game after it", bit 4 "three seconds pass"), a 16-bit length and that many bytes. Checks that nobody is
// admitted without the ticket of its own address, that a full server admits nobody, and that every peer keeps a
// slot of its own in use.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "gamemaker/demo_level.h"
#include "server/endpoint.h"
#include "sim/level.h"

namespace {

inline constexpr size_t MAX_CLIENTS = 3;  // below the senders, so that the full server is reached
inline constexpr int MAX_STEPS = 12;      // game steps per input, to keep each run short

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_dispatch: %s\n", what);
    std::abort();
  }
}


// One endpoint for every input: its socket is bound once and never read; only its peers are reset.
udp::UdpServer& endpoint() {
  static udp::UdpServer* server = [] {
    auto made = udp::UdpServer::create("127.0.0.1", 0, "demo_mod", "Demo_Island", "conquest");
    if (!made) std::abort();
    return new udp::UdpServer(std::move(*made));
  }();
  return *server;
}

base::SocketAddress sender(unsigned index) {
  base::SocketAddress a{.family = index == 3 ? base::AddressFamily::V6 : base::AddressFamily::V4,
                        .port = static_cast<uint16_t>(40000 + index)};
  if (index == 3) {
    a.ip[15] = 1;
  } else {
    a.ip[0] = 127;
    a.ip[3] = static_cast<uint8_t>(1 + index);
  }
  return a;
}

// The datagram with its sender's ticket where the form carries one.
void give_ticket(std::vector<uint8_t>& datagram, server::Ticket ticket) {
  const auto type = server::packet_type(datagram);
  if (type == server::PacketType::Hello) {
    if (auto hello = udp::read_hello(std::span(datagram).subspan(1))) {
      hello->token = ticket;
      datagram = udp::hello_datagram(*hello);
    }
  } else if ((type == server::PacketType::Client || type == server::PacketType::Leave) &&
             datagram.size() >= server::CLIENT_PACKET_OFFSET) {
    for (size_t i = 0; i < 8; ++i) datagram[server::TICKET_OFFSET + i] = static_cast<uint8_t>(ticket >> (8 * i));
  }
}

}  // namespace

// The demo game is made and loaded and the endpoint bound before the first input: made by that input, they cost it
// seconds (many on a busy machine, past the per-input time limit) that no later input pays.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)gamemaker::demo_level_or_stop();
  (void)endpoint();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const sim::Level& lvl = gamemaker::demo_level_or_stop();
  udp::UdpServer& server = endpoint();
  server.peers.clear();
  server.max_clients = MAX_CLIENTS;
  double now = 100.0;
  server.clock.now = [&now] { return now; };
  server::ServerGame game{.sim = server::new_game(lvl, 0)};
  game.sim.start_countdown = 0;
  game.sim.round_running = true;

  std::span<const uint8_t> in(data, size);
  int steps = 0;
  while (in.size() >= 3) {
    const uint8_t control = in[0];
    const size_t length = std::min<size_t>(in.size() - 3, in[1] | (size_t{in[2]} << 8));
    std::vector<uint8_t> datagram(in.begin() + 3, in.begin() + 3 + static_cast<ptrdiff_t>(length));
    in = in.subspan(3 + length);
    const base::SocketAddress from = sender(control & 3);
    const server::Ticket right = udp::ticket(server, from);
    if (control & 4) give_ticket(datagram, right);

    const bool known = server.peers.contains(from);
    const size_t peers_before = server.peers.size();
    const auto answer = udp::dispatch(server, game, datagram, from);
    if (!known && server.peers.contains(from)) {
      auto hello = udp::read_hello(std::span(datagram).subspan(1));
      check(server::packet_type(datagram) == server::PacketType::Hello && hello && hello->token == right,
            "admitted only with the ticket of its own address");
      check(peers_before < MAX_CLIENTS, "a full server admits nobody");
      check(answer && *answer == server.peers.at(from).welcome, "an admission is answered with its Welcome");
    }
    if (answer) check(answer->size() <= base::MAX_UDP_PAYLOAD_BYTES, "an answer fits a datagram");

    if (control & 16) now += 3.0;
    std::vector<size_t> gone;
    udp::drop_silent(server, gone);
    for (size_t slot : gone) server::remove_player(game, slot);
    if ((control & 8) && steps < MAX_STEPS) {
      ++steps;
      for (const auto& [slot, payload] : server::step(game)) {
        check(slot < game.clients.size() && !game.clients[slot].free, "snapshots only for slots in use");
        check(payload.size() <= game.packet_bytes + 4096, "a snapshot stays near its budget");
      }
    }
    std::set<size_t> slots;
    for (const auto& [address, peer] : server.peers) {
      check(peer.slot < game.clients.size() && !game.clients[peer.slot].free, "a peer's slot is in use");
      check(slots.insert(peer.slot).second, "a slot serves one peer");
    }
  }
  return 0;
}
