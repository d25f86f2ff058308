// The test client's side of the protocol.
#include "testclient/client.h"

#include <algorithm>

#include "replica/delta.h"
#include "replica/encoding.h"

namespace testclient {

namespace {
// Speaks the client's half of the UDP protocol to one server on this machine. join() trades a
// Hello for a ticket, which the later datagrams to the server carry. poll() then drains the socket
// and passes snapshots to on_snapshot(), which rebuilds full replicas from deltas. The tick of the
// latest replica goes back as the acknowledgement in the next packet. HELD_REPLICAS bounds how
// many rebuilt replicas are kept as possible baselines.
inline constexpr size_t HELD_REPLICAS = 64;
}

// Received datagrams are matched against this address, port included, so it must equal the sender
// address the socket reports.
base::SocketAddress loopback(uint16_t port) {
  base::SocketAddress a{.family = base::AddressFamily::V4, .port = port};
  a.ip[0] = 127;
  a.ip[3] = 1;
  return a;
}

base::IoResult<Client> Client::open(uint16_t server_port) {
  // Port 0 lets the system pick a free port, giving each client its own address.
  auto socket = base::UdpSocket::bind("127.0.0.1", 0);
  if (!socket) return tl::unexpected(socket.error());
  return Client(std::move(*socket), loopback(server_port));
}

// A failed send is dropped silently, just as a datagram lost on the way would be.
void Client::send(const std::vector<uint8_t>& datagram) { (void)socket.send_to(datagram, server); }

std::optional<std::vector<uint8_t>> Client::wait(double timeout_s) {
  const double until = base::monotonic_seconds() + timeout_s;
  // The body runs before the clock is checked, so a timeout of 0 still makes one receive attempt;
  // the soak drains its flooder that way.
  do {
    auto got = socket.receive(buffer_);
    if (got && *got && (*got)->from == server) {
      return std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>((*got)->size_bytes));
    }
    // Sleeps only when nothing arrived; a datagram from another sender is discarded and the next
    // one read at once.
    if (!got || !*got) base::sleep_seconds(0.001);
  } while (base::monotonic_seconds() < until);
  return std::nullopt;
}

std::optional<server::Welcome> Client::join(const server::HelloPacket& hello, double timeout_s) {
  server::HelloPacket first = hello;
  first.token = 0;
  send(udp::hello_datagram(first));
  const double until = base::monotonic_seconds() + timeout_s;
  // Neither Hello is repeated on a timer, so a lost datagram uses up the whole timeout and the
  // caller has to join again. Other packet types arriving meanwhile are discarded.
  while (base::monotonic_seconds() < until) {
    auto got = wait(until - base::monotonic_seconds());
    if (!got || got->empty()) continue;
    const auto type = server::packet_type(*got);
    if (type == server::PacketType::Ticket) {
      auto t = udp::read_ticket(std::span(*got).subspan(1));
      if (!t) continue;
      ticket = *t;
      server::HelloPacket again = hello;
      again.token = ticket;
      send(udp::hello_datagram(again));
    } else if (type == server::PacketType::Welcome) {
      auto w = udp::read_welcome(std::span(*got).subspan(1));
      if (w) welcome = *w;
      return welcome;
    } else if (type == server::PacketType::Refuse) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void Client::send_inputs(uint64_t step, const std::vector<server::InputValue>& inputs) {
  server::ClientPacket packet;
  if (latest) packet.ack = latest->tick;
  packet.spawn = spawn;
  packet.actions.push_back(server::Action{.step = step, .inputs = inputs});
  send(udp::client_datagram(ticket, packet));
}

void Client::say(std::string_view text, bool to_all) {
  server::ClientPacket packet;
  if (latest) packet.ack = latest->tick;
  packet.chat.push_back(server::ChatLine{.seq = chat_seq_++, .to_all = to_all, .text = std::string(text)});
  send(udp::client_datagram(ticket, packet));
}

void Client::acknowledge(bool hold) {
  server::ClientPacket packet;
  if (latest) packet.ack = latest->tick;
  packet.hold = hold;
  send(udp::client_datagram(ticket, packet));
}

void Client::leave() { send(udp::leave_datagram(ticket)); }

void Client::on_snapshot(std::span<const uint8_t> payload) {
  auto delta = replica::decode(payload);
  if (!delta) {
    ++seen.undecodable;
    return;
  }
  const replica::Replica* baseline = nullptr;
  // Without a base tick the delta is applied to a null baseline.
  if (delta->base_tick) {
    for (const auto& r : held_) {
      if (r.tick == *delta->base_tick) baseline = &r;
    }
    if (!baseline) {
      ++seen.without_baseline;
      return;
    }
  }
  // baseline points into held_, so this must come before pop_front(), which may destroy that
  // element.
  replica::Replica next = replica::apply(baseline, *delta);
  const double now = base::monotonic_seconds();
  // The count rises only at the end of this method, so resetting `seen` makes the next applied
  // snapshot start a new window.
  if (seen.snapshots == 0) {
    seen.first_tick = next.tick;
    seen.first_at_s = now;
  }
  // A snapshot arriving late with a lower tick leaves the tick and its time unchanged, so the two
  // stay a pair.
  if (next.tick >= seen.last_tick) {
    seen.last_tick = next.tick;
    seen.last_at_s = now;
  }
  held_.push_back(next);
  if (held_.size() > HELD_REPLICAS) held_.pop_front();
  latest = std::move(next);
  own = std::move(delta->own_objects);
  // A snapshot built on an older baseline repeats the lines since then.
  for (replica::ChatLine& line : delta->chat) {
    const auto same = [&](const replica::ChatLine& c) { return c.tick == line.tick && c.text == line.text; };
    if (std::none_of(chat.begin(), chat.end(), same)) chat.push_back(std::move(line));
  }
  ++seen.snapshots;
}

void Client::poll() {
  for (;;) {
    auto got = socket.receive(buffer_);
    if (!got || !*got) return;
    if ((*got)->from != server || (*got)->size_bytes == 0) continue;
    // This views buffer_, which the next receive overwrites, so on_snapshot() must finish with it
    // first.
    const std::span<const uint8_t> datagram(buffer_.data(), (*got)->size_bytes);
    if (server::packet_type(datagram) == server::PacketType::Snapshot) {
      // Counted before decoding, so snapshots that are then rejected are included in the bytes.
      seen.bytes += datagram.size();
      seen.largest_bytes = std::max(seen.largest_bytes, datagram.size());
      on_snapshot(datagram.subspan(1));
    } else {
      ++seen.other;
    }
  }
}

}  // namespace testclient
