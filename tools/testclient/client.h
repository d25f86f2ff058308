// A test client of the protocol: Hello and its ticket, the Welcome, inputs and acknowledgements, and snapshots
// applied to the baseline they name. Used by the loopback tests, the soak and the demo; it talks to 127.0.0.1 only.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/system.h"
#include "replica/delta.h"
#include "replica/replica.h"
#include "server/datagrams.h"

namespace testclient {

base::SocketAddress loopback(uint16_t port);

struct Seen {
  uint64_t snapshots = 0;        // applied
  uint64_t undecodable = 0;      // snapshots that did not decode
  uint64_t without_baseline = 0; // snapshots naming a baseline this client no longer holds
  uint64_t bytes = 0;            // snapshot datagram bytes received
  size_t largest_bytes = 0;      // the largest snapshot datagram
  uint64_t other = 0;            // other datagrams after the Welcome
  uint64_t first_tick = 0;       // the tick of the first snapshot applied ...
  uint64_t last_tick = 0;        // ... and of the newest
  double first_at_s = 0;         // monotonic seconds when the first was applied ...
  double last_at_s = 0;          // ... and when the newest was
};

class Client {
 public:
  static base::IoResult<Client> open(uint16_t server_port);

  // Hello with token 0, then with the ticket; waits up to `timeout_s` for the Welcome.
  std::optional<server::Welcome> join(const server::HelloPacket& hello, double timeout_s = 2.0);
  // Waits for one datagram (its bytes), up to `timeout_s`.
  std::optional<std::vector<uint8_t>> wait(double timeout_s);
  void send(const std::vector<uint8_t>& datagram);
  // One Client datagram acknowledging the newest snapshot applied, with `inputs` for tick `step`.
  void send_inputs(uint64_t step, const std::vector<server::InputValue>& inputs);
  // One Client datagram acknowledging the newest snapshot applied, with the next chat line: for everybody when
  // `to_all`, else for the own side.
  void say(std::string_view text, bool to_all);
  // One Client datagram acknowledging the newest snapshot applied, with no inputs; `hold` keeps the player from
  // being brought back into play.
  void acknowledge(bool hold);
  void leave();
  // Reads everything waiting: snapshots applied, others counted.
  void poll();

  server::Ticket ticket = 0;
  std::optional<server::SpawnRequest> spawn;  // sent with every packet of inputs when set
  std::optional<server::Welcome> welcome;
  std::optional<replica::Replica> latest;  // the newest Replica applied
  std::vector<std::pair<uint32_t, replica::OwnObjectState>> own;  // the own objects of the newest snapshot applied
  std::vector<replica::ChatLine> chat;  // the chat lines of the snapshots applied, each once, in arrival order
  Seen seen;
  base::UdpSocket socket;
  base::SocketAddress server;

 private:
  Client(base::UdpSocket socket, base::SocketAddress server) : socket(std::move(socket)), server(server) {}
  void on_snapshot(std::span<const uint8_t> payload);

  std::deque<replica::Replica> held_;  // the last replicas applied, for the baselines snapshots name
  uint32_t chat_seq_ = 0;              // of the next chat line said
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(base::MAX_UDP_PAYLOAD_BYTES);
};

}  // namespace testclient
