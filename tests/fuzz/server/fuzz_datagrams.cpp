// Feeds arbitrary bytes to every datagram decoder. Whatever decodes must encode back to exactly the bytes it was
// read from (the fixed-width form is unique; only bytes after the record are ignored), and a cut Welcome must fit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "server/datagrams.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_datagrams: %s\n", what);
    std::abort();
  }
}

// The encoding must be a prefix of the input: the record's own bytes, whatever followed them.
void check_prefix(const std::vector<uint8_t>& encoded, std::span<const uint8_t> input, const char* what) {
  check(encoded.size() <= input.size() && std::memcmp(encoded.data(), input.data(), encoded.size()) == 0, what);
}

void bodies(std::span<const uint8_t> in) {
  if (auto hello = udp::read_hello(in)) {
    auto encoded = udp::encode_hello(*hello);
    check(encoded.size() == udp::hello_size(*hello), "hello size");
    check_prefix(encoded, in, "hello re-encodes to its bytes");
  } else {
    check(!hello.error().text().empty(), "hello error text");
  }
  if (auto welcome = udp::read_welcome(in)) {
    auto encoded = udp::encode_welcome(*welcome);
    check(encoded.size() == udp::welcome_size(*welcome), "welcome size");
    check_prefix(encoded, in, "welcome re-encodes to its bytes");
    server::Welcome cut = *welcome;
    udp::cut_welcome_lines(cut);
    check(cut.lines.size() <= welcome->lines.size(), "cut only removes");
    check(cut.lines.empty() || 1 + udp::welcome_size(cut) <= server::MAX_WELCOME_DATAGRAM_BYTES, "cut fits");
    check(std::equal(cut.lines.begin(), cut.lines.end(), welcome->lines.begin()), "cut keeps the first lines");
  }
  if (auto packet = server::read_client_packet(in)) {
    auto encoded = server::encode_client_packet(*packet);
    check(encoded.size() == server::client_packet_size(*packet), "client packet size");
    check_prefix(encoded, in, "client packet re-encodes to its bytes");
  } else {
    check(!packet.error().text().empty(), "client packet error text");
  }
  if (auto reason = udp::read_refuse(in)) {
    auto encoded = udp::refuse_datagram(*reason);
    check(encoded.size() == 2 && encoded[1] == in[0], "refuse re-encodes to its byte");
  }
  if (auto ticket = udp::read_ticket(in)) {
    auto encoded = udp::ticket_datagram(*ticket);
    check_prefix(std::vector<uint8_t>(encoded.begin() + 1, encoded.end()), in, "ticket re-encodes to its bytes");
  }
}

// The server's own dispatch: the type byte, then the record after it (and after the ticket for Client).
void datagram(std::span<const uint8_t> in) {
  auto type = server::packet_type(in);
  if (!type) {
    check(in.empty() || in[0] == 0 || in[0] > 7, "unknown types only");
    return;
  }
  switch (*type) {
    case server::PacketType::Hello:
      if (auto hello = udp::read_hello(in.subspan(1))) check_prefix(udp::hello_datagram(*hello), in, "hello datagram");
      break;
    case server::PacketType::Welcome:
      if (auto w = udp::read_welcome(in.subspan(1))) check_prefix(udp::welcome_datagram(*w), in, "welcome datagram");
      break;
    case server::PacketType::Client:
      if (in.size() >= server::CLIENT_PACKET_OFFSET) {
        auto ticket = udp::read_ticket(in.subspan(server::TICKET_OFFSET));
        check(ticket.has_value(), "a 9-byte client datagram has a ticket");
        if (auto packet = server::read_client_packet(in.subspan(server::CLIENT_PACKET_OFFSET))) {
          check_prefix(udp::client_datagram(*ticket, *packet), in, "client datagram");
        }
      }
      break;
    case server::PacketType::Leave:
      if (auto ticket = udp::read_ticket(in.subspan(1))) check_prefix(udp::leave_datagram(*ticket), in, "leave");
      break;
    case server::PacketType::Ticket:
      if (auto ticket = udp::read_ticket(in.subspan(1))) check_prefix(udp::ticket_datagram(*ticket), in, "ticket");
      break;
    case server::PacketType::Refuse:
      if (auto reason = udp::read_refuse(in.subspan(1))) check_prefix(udp::refuse_datagram(*reason), in, "refuse");
      break;
    case server::PacketType::Snapshot:
      break;  // its payload has its own form and its own reader
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  bodies(in);
  datagram(in);
  return 0;
}
