// The type byte and the small datagrams: Hello and Welcome in the fixed-width form, the ticket of the Client,
// Leave and Ticket datagrams, and Refuse. Each writer and its size function list the same fields in the same
// order, so a buffer is reserved once at its final size.
#include "server/datagrams.h"

#include "server/fixed_form_internal.h"

namespace server {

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
  return "?";
}

std::optional<PacketType> packet_type(std::span<const uint8_t> datagram) {
  if (datagram.empty()) return std::nullopt;
  uint8_t b = datagram[0];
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

}  // namespace server

namespace udp {

using server::DecodeError;
using server::PacketType;
namespace fixed = server::fixed;

namespace {

void write_hello(base::ByteWriter& out, const HelloPacket& hello) {
  out.u32(hello.magic);
  out.u32(hello.protocol);
  out.u64(hello.token);
  out.u32(hello.team);
  out.u32(hello.kit);
  fixed::write_text(out, hello.name);
}

void write_welcome(base::ByteWriter& out, const Welcome& welcome) {
  fixed::write_text(out, welcome.mod);
  fixed::write_text(out, welcome.level);
  fixed::write_text(out, welcome.mode);
  out.u32(welcome.player);
  out.u64(welcome.lines.size());
  for (const std::string& line : welcome.lines) fixed::write_text(out, line);
}

std::vector<uint8_t> ticket_bearing(PacketType type, Ticket ticket) {
  base::ByteWriter out(1 + 8);
  out.u8(static_cast<uint8_t>(type));
  out.u64(ticket);
  return out.take();
}

}  // namespace

DecodeResult<HelloPacket> read_hello(std::span<const uint8_t> body) {
  fixed::Reader in(body);
  HelloPacket hello;
  auto magic = in.u32("magic");
  if (!magic) return tl::unexpected(magic.error());
  hello.magic = *magic;
  auto protocol = in.u32("protocol");
  if (!protocol) return tl::unexpected(protocol.error());
  hello.protocol = *protocol;
  auto token = in.u64("token");
  if (!token) return tl::unexpected(token.error());
  hello.token = *token;
  auto team = in.u32("team");
  if (!team) return tl::unexpected(team.error());
  hello.team = *team;
  auto kit = in.u32("kit");
  if (!kit) return tl::unexpected(kit.error());
  hello.kit = *kit;
  auto name = in.text("name");
  if (!name) return tl::unexpected(name.error());
  hello.name = std::move(*name);
  return hello;
}

DecodeResult<Welcome> read_welcome(std::span<const uint8_t> body) {
  fixed::Reader in(body);
  Welcome welcome;
  auto mod = in.text("mod");
  if (!mod) return tl::unexpected(mod.error());
  welcome.mod = std::move(*mod);
  auto level = in.text("level");
  if (!level) return tl::unexpected(level.error());
  welcome.level = std::move(*level);
  auto mode = in.text("mode");
  if (!mode) return tl::unexpected(mode.error());
  welcome.mode = std::move(*mode);
  auto player = in.u32("player");
  if (!player) return tl::unexpected(player.error());
  welcome.player = *player;
  auto lines = in.list<std::string>("lines", server::TEXT_MIN_BYTES,
                                    [](fixed::Reader& r) { return r.text("lines"); });
  if (!lines) return tl::unexpected(lines.error());
  welcome.lines = std::move(*lines);
  return welcome;
}

DecodeResult<Ticket> read_ticket(std::span<const uint8_t> body) {
  fixed::Reader in(body);
  return in.u64("ticket");
}

DecodeResult<RefuseReason> read_refuse(std::span<const uint8_t> body) {
  fixed::Reader in(body);
  auto b = in.u8("reason");
  if (!b) return tl::unexpected(b.error());
  switch (*b) {
    case static_cast<uint8_t>(RefuseReason::WrongProtocol): return RefuseReason::WrongProtocol;
    case static_cast<uint8_t>(RefuseReason::ServerFull): return RefuseReason::ServerFull;
    default:
      return tl::unexpected(
          DecodeError{.kind = DecodeError::Kind::UnknownReason, .field = "reason", .pos = 0, .byte = *b});
  }
}

size_t hello_size(const HelloPacket& hello) { return server::HELLO_MIN_BYTES + hello.name.size(); }

std::vector<uint8_t> encode_hello(const HelloPacket& hello) {
  base::ByteWriter out(hello_size(hello));
  write_hello(out, hello);
  return out.take();
}

size_t welcome_size(const Welcome& welcome) {
  size_t size = server::WELCOME_MIN_BYTES + welcome.mod.size() + welcome.level.size() + welcome.mode.size();
  for (const std::string& line : welcome.lines) size += fixed::text_size(line);
  return size;
}

void cut_welcome_lines(Welcome& welcome) {
  size_t datagram = 1 + welcome_size(welcome);
  while (!welcome.lines.empty() && datagram > server::MAX_WELCOME_DATAGRAM_BYTES) {
    datagram -= fixed::text_size(welcome.lines.back());
    welcome.lines.pop_back();
  }
}

std::vector<uint8_t> encode_welcome(const Welcome& welcome) {
  base::ByteWriter out(welcome_size(welcome));
  write_welcome(out, welcome);
  return out.take();
}

std::vector<uint8_t> hello_datagram(const HelloPacket& hello) {
  base::ByteWriter out(1 + hello_size(hello));
  out.u8(static_cast<uint8_t>(PacketType::Hello));
  write_hello(out, hello);
  return out.take();
}

std::vector<uint8_t> welcome_datagram(const Welcome& welcome) {
  base::ByteWriter out(1 + welcome_size(welcome));
  out.u8(static_cast<uint8_t>(PacketType::Welcome));
  write_welcome(out, welcome);
  return out.take();
}

std::vector<uint8_t> leave_datagram(Ticket ticket) { return ticket_bearing(PacketType::Leave, ticket); }

std::vector<uint8_t> ticket_datagram(Ticket ticket) { return ticket_bearing(PacketType::Ticket, ticket); }

std::vector<uint8_t> refuse_datagram(RefuseReason reason) {
  return {static_cast<uint8_t>(PacketType::Refuse), static_cast<uint8_t>(reason)};
}

}  // namespace udp
