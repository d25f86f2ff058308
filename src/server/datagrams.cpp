// The type byte and the small datagrams: Hello and Welcome in the fixed-width form, the ticket of the Client,
// Leave and Ticket datagrams, and Refuse. Each record's fields are listed once; its reader, writer and size all
// run over that list, so a buffer is reserved once at its final size.
#include "server/datagrams.h"

#include "server/fixed_form_internal.h"

namespace server {

// Names and checks the type and reason bytes, and turns the small records into bytes and back. On
// arrival packet_type judges the first byte, and a read function then takes the bytes after it. On
// the way out the datagram functions put the type byte in front of the record, while the encode
// functions give the record alone. Nothing here keeps state, but a Welcome has to pass through
// cut_welcome_lines before it is encoded, since the encoders write whatever they are given.
std::string_view name(PacketType type) {
  switch (type) {
    case PacketType::Hello: return "Hello";
    case PacketType::Welcome: return "Welcome";
    case PacketType::Client: return "Client";
    case PacketType::Snapshot: return "Snapshot";
    case PacketType::Leave: return "Leave";
    case PacketType::Ticket: return "Ticket";
    case PacketType::Refuse: return "Refuse";
  }
  // Reached only by a value cast from a number that matches no enumerator. Without a default case,
  // compilers can warn when a new enumerator is not handled above.
  return "?";
}

std::optional<PacketType> packet_type(std::span<const uint8_t> datagram) {
  if (datagram.empty()) return std::nullopt;
  uint8_t b = datagram[0];
  // The range test relies on the values running from 1 to 7 without a gap: 0 and 8 give none. A
  // type added after Refuse needs the upper bound moved.
  if (b < static_cast<uint8_t>(PacketType::Hello) || b > static_cast<uint8_t>(PacketType::Refuse)) {
    return std::nullopt;
  }
  return static_cast<PacketType>(b);
}

std::string_view name(RefuseReason reason) {
  switch (reason) {
    case RefuseReason::WrongProtocol: return "WrongProtocol";
    case RefuseReason::ServerFull: return "ServerFull";
  }
  return "?";
}

// The cases are listed by hand, so a new reason counts as unknown until it is added here.
bool known(RefuseReason reason) {
  switch (reason) {
    case RefuseReason::WrongProtocol:
    case RefuseReason::ServerFull: return true;
  }
  return false;
}

}  // namespace server

namespace udp {

using server::PacketType;
using server::fixed::ticket_fields;
namespace fixed = server::fixed;

namespace {

// The records' fields, each listed once, in wire order.

constexpr auto hello_fields = [](auto& io, auto& hello) {
  // The fixed part is 32 bytes: 4 + 4 + 8 + 4 + 4, then 8 for the name's length. A three-byte name
  // makes 35. Magic and protocol are read as plain numbers; comparing them is left to the caller.
  io.u32("magic", hello.magic);
  io.u32("protocol", hello.protocol);
  io.u64("token", hello.token);
  io.u32("team", hello.team);
  io.u32("kit", hello.kit);
  io.text("name", hello.name);
};

// Kept apart from the Welcome's list so that cut_welcome_lines can measure one line by the same
// rule that writes it.
constexpr auto welcome_line_fields = [](auto& io, auto& line) { io.text("lines", line); };

constexpr auto welcome_fields = [](auto& io, auto& welcome) {
  io.text("mod", welcome.mod);
  io.text("level", welcome.level);
  io.text("mode", welcome.mode);
  io.u32("player", welcome.player);
  io.list("lines", welcome.lines, welcome_line_fields);
};

constexpr auto refuse_fields = [](auto& io, auto& reason) { io.code("reason", reason); };

// A whole datagram: the type byte, then the record.
template <class T, class Fields>
std::vector<uint8_t> datagram(PacketType type, const T& record, Fields fields) {
  base::ByteWriter out(1 + fixed::size_of(record, fields));
  out.u8(static_cast<uint8_t>(type));
  fixed::write(out, record, fields);
  return out.take();
}

template <class T, class Fields>
std::vector<uint8_t> encode(const T& record, Fields fields) {
  base::ByteWriter out(fixed::size_of(record, fields));
  fixed::write(out, record, fields);
  return out.take();
}

}  // namespace

DecodeResult<HelloPacket> read_hello(std::span<const uint8_t> body) {
  return fixed::read<HelloPacket>(body, hello_fields);
}

DecodeResult<Welcome> read_welcome(std::span<const uint8_t> body) {
  return fixed::read<Welcome>(body, welcome_fields);
}

// Since later bytes are ignored, the ticket of a Client datagram can be read without decoding the
// packet behind it.
DecodeResult<Ticket> read_ticket(std::span<const uint8_t> body) { return fixed::read<Ticket>(body, ticket_fields); }

DecodeResult<RefuseReason> read_refuse(std::span<const uint8_t> body) {
  return fixed::read<RefuseReason>(body, refuse_fields);
}

size_t hello_size(const HelloPacket& hello) { return fixed::size_of(hello, hello_fields); }

std::vector<uint8_t> encode_hello(const HelloPacket& hello) { return encode(hello, hello_fields); }

size_t welcome_size(const Welcome& welcome) { return fixed::size_of(welcome, welcome_fields); }

void cut_welcome_lines(Welcome& welcome) {
  // The 1 is the type byte, which welcome_size leaves out.
  size_t size = 1 + welcome_size(welcome);
  while (!welcome.lines.empty() && size > server::MAX_WELCOME_DATAGRAM_BYTES) {
    // Measured before the line is removed. Subtracting is exact because the line count takes 8
    // bytes whatever its value: at 1500 bytes, dropping a 20-byte line takes off 28 and leaves
    // 1472, which fits.
    size -= fixed::size_of(welcome.lines.back(), welcome_line_fields);
    welcome.lines.pop_back();
  }
}

std::vector<uint8_t> encode_welcome(const Welcome& welcome) { return encode(welcome, welcome_fields); }

std::vector<uint8_t> hello_datagram(const HelloPacket& hello) {
  return datagram(PacketType::Hello, hello, hello_fields);
}

std::vector<uint8_t> welcome_datagram(const Welcome& welcome) {
  return datagram(PacketType::Welcome, welcome, welcome_fields);
}

// Leave and Ticket datagrams have the same 9-byte layout; only the type byte tells them apart.
std::vector<uint8_t> leave_datagram(Ticket ticket) { return datagram(PacketType::Leave, ticket, ticket_fields); }

std::vector<uint8_t> ticket_datagram(Ticket ticket) { return datagram(PacketType::Ticket, ticket, ticket_fields); }

std::vector<uint8_t> refuse_datagram(RefuseReason reason) {
  return datagram(PacketType::Refuse, reason, refuse_fields);
}

}  // namespace udp
