// What happens to each datagram that reaches the socket: Hello answered with a ticket, a refusal, or a Welcome
// (admitting the client), Client datagrams from connected peers with their ticket handed to the packet handling,
// Leave. Nothing is admitted without the ticket of its own address, and every other datagram is ignored silently.
#include "server/endpoint.h"

#include <cstdio>
#include <cstring>

#include "fmt/core.h"
#include "game/players/player_rules.h"

namespace udp {

namespace {

// The Ticket's message: the family as 8 bytes, the address bytes, the port (and for IPv6 flow and scope).
std::vector<uint8_t> ticket_message(const base::SocketAddress& a) {
  std::vector<uint8_t> m;
  // Appends the low `n` bytes of `v`, lowest first, whatever the host's byte order: port 0x1234
  // becomes 0x34, 0x12.
  auto le = [&](uint64_t v, int n) { for (int i = 0; i < n; ++i) m.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  const bool v6 = a.family == base::AddressFamily::V6;
  le(v6 ? 1 : 0, 8);
  // An IPv4 address uses only the first 4 bytes of `ip`, which makes a message of 8 + 4 + 2 = 14
  // bytes; IPv6 gives 8 + 16 + 2 + 4 + 4 = 34.
  m.insert(m.end(), a.ip.begin(), a.ip.begin() + (v6 ? 16 : 4));
  le(a.port, 2);
  if (v6) {
    le(a.flow_info, 4);
    le(a.scope_id, 4);
  }
  return m;
}

// Little-endian, built from the highest byte down. The span must hold at least 8 bytes; nothing is
// checked here.
uint64_t read_u64(std::span<const uint8_t> bytes) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[static_cast<size_t>(i)];
  return v;
}

void admit(UdpServer& server, server::ServerGame& game, const server::HelloPacket& hello,
           const base::SocketAddress& from) {
  // A team above 2 becomes 2, while 0 passes unchanged.
  const uint32_t team = hello.team <= 2 ? hello.team : 2;
  const sim::PlayerRow row = players::join(game.sim, static_cast<base::Side>(team));
  // The kit asked for is clamped like a spawn request's: to the side's kits, 0 without a conquest state.
  sim::Player& player = game.sim.players[row];
  // The clamp goes by the side in the player's row, so it has to follow `join`.
  player.kit = players::clamp_kit(game.sim, player.team, hello.kit);
  const size_t slot = server::add_client(game, row.value);
  server::unique_name(game, slot, hello.name);
  server::Welcome welcome{.mod = server.mod, .level = server.level, .mode = server.mode,
                          .player = static_cast<uint32_t>(row.value), .lines = server.welcome_lines};
  // Must come before `welcome_datagram` below, which encodes the lines as they stand then.
  cut_welcome_lines(welcome);
  std::fputs(fmt::format("{} joins: player {}, team {}\n", base::text(from), row.value, hello.team).c_str(), stderr);
  // The encoded Welcome is kept so that a repeated Hello gets the same bytes again. The silence of
  // the new peer is measured from now, and `slot` ties its address to its client in the game.
  server.peers[from] = Peer{.welcome = welcome_datagram(welcome), .last_heard_s = server.clock.now(), .slot = slot};
}

// The order of the checks matters. A wrong magic gets no answer, and a wrong protocol is refused
// before any ticket is handed out. A Hello without the right token only earns the ticket, which
// the client has to send back in another Hello. Known peers are looked up before the server is
// tested for being full, so a client whose Welcome got lost receives it again even then, and is
// not admitted twice.
std::optional<std::vector<uint8_t>> on_hello(UdpServer& server, server::ServerGame& game,
                                             std::span<const uint8_t> body, const base::SocketAddress& from) {
  auto hello = read_hello(body);
  if (!hello || hello->magic != server::HELLO_MAGIC) return std::nullopt;
  if (hello->protocol != server::PROTOCOL_VERSION) return refuse_datagram(server::RefuseReason::WrongProtocol);
  const server::Ticket expected = ticket(server, from);
  if (hello->token != expected) return ticket_datagram(expected);
  if (auto known = server.peers.find(from); known != server.peers.end()) return known->second.welcome;
  if (server.peers.size() >= server.max_clients) return refuse_datagram(server::RefuseReason::ServerFull);
  admit(server, game, *hello, from);
  return server.peers.at(from).welcome;
}

}  // namespace

// SipHash with one round for each 8-byte block and three at the end. A 14-byte IPv4 message makes
// one full block; its last 6 bytes go into the closing word.
uint64_t siphash13(uint64_t k0, uint64_t k1, std::span<const uint8_t> message) {
  uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
  uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
  auto rotl = [](uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
  auto round = [&] {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  };
  const size_t n = message.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t m = read_u64(message.subspan(i, 8));
    v3 ^= m; round(); v0 ^= m;
  }
  // The length's low byte sits in the top byte, so messages that differ only in trailing zeros
  // still get different closing words. At most 7 bytes are left for the loop below, whose shifts
  // end at 48 and never reach the top byte.
  uint64_t last = static_cast<uint64_t>(n & 0xff) << 56;
  for (size_t j = 0; i + j < n; ++j) last |= static_cast<uint64_t>(message[i + j]) << (8 * j);
  v3 ^= last; round(); v0 ^= last;
  v2 ^= 0xff;
  round(); round(); round();
  return v0 ^ v1 ^ v2 ^ v3;
}

server::Ticket ticket(const UdpServer& server, const base::SocketAddress& address) {
  // The low bit is forced to 1, so a ticket is never 0 and a Hello with token 0 cannot match.
  // Tickets are recomputed instead of stored, so an address that is not admitted costs no memory;
  // changing the keys would invalidate the tickets of connected clients too.
  return siphash13(server.ticket_keys[0], server.ticket_keys[1], ticket_message(address)) | 1;
}

std::optional<std::vector<uint8_t>> dispatch(UdpServer& server, server::ServerGame& game,
                                             std::span<const uint8_t> datagram, const base::SocketAddress& from) {
  const auto type = server::packet_type(datagram);
  if (!type) return std::nullopt;
  // The size is tested first, so a datagram too short for the client header is not read for a
  // ticket. Hello ignores the result, since its token is checked in `on_hello`.
  const bool ticketed = datagram.size() >= server::CLIENT_PACKET_OFFSET &&
                        read_u64(datagram.subspan(server::TICKET_OFFSET, 8)) == ticket(server, from);
  switch (*type) {
    case server::PacketType::Hello:
      return on_hello(server, game, datagram.subspan(1), from);
    case server::PacketType::Client:
      if (auto peer = server.peers.find(from); ticketed && peer != server.peers.end()) {
        // Refreshed only behind a matching ticket, so datagrams without one do not keep a silent
        // peer connected.
        peer->second.last_heard_s = server.clock.now();
        server::client_packet(game, peer->second.slot, datagram.subspan(server::CLIENT_PACKET_OFFSET));
      }
      return std::nullopt;
    case server::PacketType::Leave:
      if (auto peer = server.peers.find(from); ticketed && peer != server.peers.end()) {
        // Copied out first, because erasing the peer invalidates the iterator and the slot is
        // still needed for `remove_player`.
        const size_t slot = peer->second.slot;
        server.peers.erase(peer);
        std::fputs(fmt::format("{} leaves\n", base::text(from)).c_str(), stderr);
        server::remove_player(game, slot);
      }
      return std::nullopt;
    // Named one by one instead of under a default, so that a compiler can point out a new
    // PacketType that is not handled.
    case server::PacketType::Welcome:
    case server::PacketType::Snapshot:
    case server::PacketType::Ticket:
    case server::PacketType::Refuse:
      return std::nullopt;
  }
  return std::nullopt;
}

size_t drain(UdpServer& server, server::ServerGame& game, const NextDatagram& next) {
  size_t handled = 0;
  // The cap hands control back to the caller even while datagrams keep arriving. Ignored datagrams
  // count towards it as well, and a failed send is not retried.
  for (; handled < MAX_DATAGRAMS_PER_DRAIN; ++handled) {
    const std::optional<Incoming> got = next();
    if (!got) break;
    if (auto answer = dispatch(server, game, got->bytes, got->from)) (void)server.socket.send_to(*answer, got->from);
  }
  return handled;
}

void receive(UdpServer& server, server::ServerGame& game) {
  drain(server, game, [&]() -> std::optional<Incoming> {
    auto got = server.socket.receive(server.recv_buffer);
    if (!got) {
      std::fputs(fmt::format("udp: {}\n", got.error().text()).c_str(), stderr);
      // A socket error ends this drain just as an empty socket does.
      return std::nullopt;
    }
    if (!*got) return std::nullopt;
    // The bytes are a view into `recv_buffer`, which the next receive reuses; `drain` dispatches
    // and answers each datagram before asking for another.
    return Incoming{.bytes = std::span<const uint8_t>(server.recv_buffer.data(), (*got)->size_bytes),
                    .from = (*got)->from};
  });
  std::vector<size_t> gone;
  // Runs after the drain, so that a peer whose datagram was already waiting has its time refreshed
  // before silence is judged.
  drop_silent(server, gone);
  for (size_t slot : gone) server::remove_player(game, slot);
}

}  // namespace udp
