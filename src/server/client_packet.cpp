// The Client datagram's record: acknowledgement, inputs by tick, radio calls, spawn request, hold flag and chat,
// in the fixed-width form, its fields listed once. A packet decodes whole or not at all: the first bad byte
// refuses everything in it.
#include "server/datagrams.h"

#include "server/fixed_form_internal.h"

namespace server {

namespace {

constexpr auto input_fields = [](auto& io, auto& input) {
  io.u64("inputs.index", input.index);
  io.f32("inputs.value", input.value);
};

constexpr auto action_fields = [](auto& io, auto& action) {
  io.u64("actions.step", action.step);
  io.list("actions.inputs", action.inputs, input_fields);
};

constexpr auto radio_fields = [](auto& io, auto& call) {
  io.u32("radio.seq", call.seq);
  io.u8("radio.menu", call.menu);
  io.u8("radio.item", call.item);
};

constexpr auto spawn_fields = [](auto& io, auto& spawn) {
  io.option("spawn.spawn_group", spawn.spawn_group, [](auto& in, auto& group) { in.u64("spawn.spawn_group", group); });
  io.u8("spawn.kit", spawn.kit);
};

constexpr auto chat_fields = [](auto& io, auto& line) {
  io.u32("chat.seq", line.seq);
  io.boolean("chat.to_all", line.to_all);
  io.text("chat.text", line.text);
};

constexpr auto client_packet_fields = [](auto& io, auto& packet) {
  io.option("ack", packet.ack, [](auto& in, auto& ack) { in.u64("ack", ack); });
  io.list("actions", packet.actions, action_fields);
  io.list("radio", packet.radio, radio_fields);
  io.option("spawn", packet.spawn, spawn_fields);
  io.boolean("hold", packet.hold);
  io.list("chat", packet.chat, chat_fields);
};

}  // namespace

DecodeResult<ClientPacket> read_client_packet(std::span<const uint8_t> body) {
  return fixed::read<ClientPacket>(body, client_packet_fields);
}

size_t client_packet_size(const ClientPacket& packet) { return fixed::size_of(packet, client_packet_fields); }

std::vector<uint8_t> encode_client_packet(const ClientPacket& packet) {
  base::ByteWriter out(client_packet_size(packet));
  fixed::write(out, packet, client_packet_fields);
  return out.take();
}

}  // namespace server

namespace udp {

std::vector<uint8_t> client_datagram(Ticket ticket, const ClientPacket& packet) {
  base::ByteWriter out(server::CLIENT_PACKET_OFFSET + server::client_packet_size(packet));
  out.u8(static_cast<uint8_t>(server::PacketType::Client));
  server::fixed::write(out, ticket, server::fixed::ticket_fields);
  server::fixed::write(out, packet, server::client_packet_fields);
  return out.take();
}

}  // namespace udp
