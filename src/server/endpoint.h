// The UDP endpoint: one socket, the table of connected peers with their Welcome and last word, the ticket keys,
// and the fixed-rate loop that drains the socket, steps the game and sends each client its snapshot. Everything
// runs on the main thread. A peer exists exactly while its client's slot is in use.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/system.h"
#include "server/game.h"

namespace udp {

inline constexpr size_t MAX_DATAGRAMS_PER_DRAIN = 4096;  // a flood cannot keep the loop from stepping
inline constexpr float SILENCE_LIMIT_S = 10.0f;          // a peer silent this long is dropped
inline constexpr uint64_t MAX_STEPS_PER_WAKE = 5;        // later steps are dropped, not made up
inline constexpr double IDLE_SLICE_S = 0.005;            // the socket is drained at least this often
inline constexpr double STATUS_EVERY_S = 30.0;
inline constexpr size_t DEFAULT_MAX_CLIENTS = 64;

struct Peer {
  std::vector<uint8_t> welcome;  // the whole Welcome datagram, sent again unchanged on a repeated Hello
  double last_heard_s = 0;       // monotonic seconds: admission, then the latest accepted Client datagram
  size_t slot = 0;               // the client's slot in the server game
};

// Where the endpoint reads the time; the loop tests drive a fake one.
struct Clock {
  std::function<double()> now = base::monotonic_seconds;
  std::function<void(double)> sleep = base::sleep_seconds;
};

struct UdpServer {
  std::string mod;
  std::string level;
  std::string mode;
  std::vector<std::string> welcome_lines;
  std::vector<uint8_t> recv_buffer;
  base::UdpSocket socket;
  std::map<base::SocketAddress, Peer> peers;
  std::array<uint64_t, 2> ticket_keys{};  // drawn from the system's random source for every run
  size_t max_clients = DEFAULT_MAX_CLIENTS;
  Clock clock;

  // Binds `address`:`port` and draws the ticket keys from `keys` (the system's random source). Fails with the
  // stop's whole message: "bind: {error}", or "ticket keys: {error}" when the random source fails, so there is
  // never a fixed or zero key.
  using KeySource = std::function<base::IoResult<void>(std::span<uint8_t>)>;
  static tl::expected<UdpServer, std::string> create(std::string_view address, uint16_t port, std::string mod,
                                                     std::string level, std::string mode,
                                                     const KeySource& keys = base::os_random);
};

// SipHash-1-3 of the peer's address under the run's keys, lowest bit set (never 0).
server::Ticket ticket(const UdpServer& server, const base::SocketAddress& address);
uint64_t siphash13(uint64_t k0, uint64_t k1, std::span<const uint8_t> message);

// What one datagram from `from` does: admission, the client's packet filed, its leave. The result is the answer
// to send back to `from` (a Ticket, a Welcome, a refusal), if any. Touches no socket, so anything may feed it.
std::optional<std::vector<uint8_t>> dispatch(UdpServer& server, server::ServerGame& game,
                                             std::span<const uint8_t> datagram, const base::SocketAddress& from);

// One datagram waiting; `bytes` is valid until the next one is asked for.
struct Incoming {
  std::span<const uint8_t> bytes;
  base::SocketAddress from;
};
using NextDatagram = std::function<std::optional<Incoming>()>;
// Dispatches datagrams from `next` and sends their answers until `next` has none or MAX_DATAGRAMS_PER_DRAIN were
// handled; returns how many were.
size_t drain(UdpServer& server, server::ServerGame& game, const NextDatagram& next);
// Drains the socket, then drops silent peers.
void receive(UdpServer& server, server::ServerGame& game);
// Removes every peer silent for SILENCE_LIMIT_S or more and appends its slot to `out`.
void drop_silent(UdpServer& server, std::vector<size_t>& out);
// The Snapshot datagram of a payload; none, with a message on standard error, when the payload does not fit one.
std::optional<std::vector<uint8_t>> snapshot_datagram(std::span<const uint8_t> payload);
// Runs one step of the game and sends each connected peer its payload.
void send_snapshots(UdpServer& server, server::ServerGame& game);

// The loop's schedule, apart from the socket and the game so that it runs on a fake clock: `step` is called for
// every step run, `idle` after every idle slice, `status` about every 30 s. Returns when `limit` steps are due.
struct LoopHooks {
  std::function<void()> step;
  std::function<void()> idle;
  std::function<void()> status;
};
void run_schedule(const Clock& clock, std::optional<uint64_t> limit, const LoopHooks& hooks);

// The fixed-rate loop over the socket and the game.
void run(server::ServerGame& game, UdpServer& server, std::optional<uint64_t> limit);

}  // namespace udp
