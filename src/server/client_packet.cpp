// The Client datagram's record: acknowledgement, inputs by tick, radio calls, spawn request, hold flag and chat,
// in the fixed-width form. A packet decodes whole or not at all: the first bad byte refuses everything in it.
#include "server/datagrams.h"

#include "server/fixed_form_internal.h"

namespace server {

namespace {

DecodeResult<std::optional<uint64_t>> read_optional_u64(fixed::Reader& in, std::string_view field) {
  auto present = in.tag(field);
  if (!present) return tl::unexpected(present.error());
  if (!*present) return std::optional<uint64_t>();
  auto v = in.u64(field);
  if (!v) return tl::unexpected(v.error());
  return std::optional<uint64_t>(*v);
}

DecodeResult<InputValue> read_input(fixed::Reader& in) {
  auto index = in.u64("inputs.index");
  if (!index) return tl::unexpected(index.error());
  auto value = in.f32("inputs.value");
  if (!value) return tl::unexpected(value.error());
  return InputValue{.index = *index, .value = *value};
}

DecodeResult<Action> read_action(fixed::Reader& in) {
  auto step = in.u64("actions.step");
  if (!step) return tl::unexpected(step.error());
  auto inputs = in.list<InputValue>("actions.inputs", INPUT_BYTES, read_input);
  if (!inputs) return tl::unexpected(inputs.error());
  return Action{.step = *step, .inputs = std::move(*inputs)};
}

DecodeResult<RadioCall> read_radio(fixed::Reader& in) {
  auto seq = in.u32("radio.seq");
  if (!seq) return tl::unexpected(seq.error());
  auto menu = in.u8("radio.menu");
  if (!menu) return tl::unexpected(menu.error());
  auto item = in.u8("radio.item");
  if (!item) return tl::unexpected(item.error());
  return RadioCall{.seq = *seq, .menu = *menu, .item = *item};
}

DecodeResult<std::optional<SpawnRequest>> read_spawn(fixed::Reader& in) {
  auto present = in.tag("spawn");
  if (!present) return tl::unexpected(present.error());
  if (!*present) return std::optional<SpawnRequest>();
  auto group = read_optional_u64(in, "spawn.spawn_group");
  if (!group) return tl::unexpected(group.error());
  auto kit = in.u8("spawn.kit");
  if (!kit) return tl::unexpected(kit.error());
  return std::optional<SpawnRequest>(SpawnRequest{.spawn_group = *group, .kit = *kit});
}

DecodeResult<ChatLine> read_chat(fixed::Reader& in) {
  auto seq = in.u32("chat.seq");
  if (!seq) return tl::unexpected(seq.error());
  auto to_all = in.boolean("chat.to_all");
  if (!to_all) return tl::unexpected(to_all.error());
  auto text = in.text("chat.text");
  if (!text) return tl::unexpected(text.error());
  return ChatLine{.seq = *seq, .to_all = *to_all, .text = std::move(*text)};
}

size_t optional_u64_size(const std::optional<uint64_t>& v) { return v ? 9 : 1; }

void write_optional_u64(base::ByteWriter& out, const std::optional<uint64_t>& v) {
  fixed::write_tag(out, v.has_value());
  if (v) out.u64(*v);
}

void write_client_packet(base::ByteWriter& out, const ClientPacket& packet) {
  write_optional_u64(out, packet.ack);
  out.u64(packet.actions.size());
  for (const Action& action : packet.actions) {
    out.u64(action.step);
    out.u64(action.inputs.size());
    for (const InputValue& input : action.inputs) {
      out.u64(input.index);
      out.f32(input.value);
    }
  }
  out.u64(packet.radio.size());
  for (const RadioCall& call : packet.radio) {
    out.u32(call.seq);
    out.u8(call.menu);
    out.u8(call.item);
  }
  fixed::write_tag(out, packet.spawn.has_value());
  if (packet.spawn) {
    write_optional_u64(out, packet.spawn->spawn_group);
    out.u8(packet.spawn->kit);
  }
  fixed::write_bool(out, packet.hold);
  out.u64(packet.chat.size());
  for (const ChatLine& line : packet.chat) {
    out.u32(line.seq);
    fixed::write_bool(out, line.to_all);
    fixed::write_text(out, line.text);
  }
}

}  // namespace

DecodeResult<ClientPacket> read_client_packet(std::span<const uint8_t> body) {
  fixed::Reader in(body);
  ClientPacket packet;
  auto ack = read_optional_u64(in, "ack");
  if (!ack) return tl::unexpected(ack.error());
  packet.ack = *ack;
  auto actions = in.list<Action>("actions", ACTION_MIN_BYTES, read_action);
  if (!actions) return tl::unexpected(actions.error());
  packet.actions = std::move(*actions);
  auto radio = in.list<RadioCall>("radio", RADIO_BYTES, read_radio);
  if (!radio) return tl::unexpected(radio.error());
  packet.radio = std::move(*radio);
  auto spawn = read_spawn(in);
  if (!spawn) return tl::unexpected(spawn.error());
  packet.spawn = *spawn;
  auto hold = in.boolean("hold");
  if (!hold) return tl::unexpected(hold.error());
  packet.hold = *hold;
  auto chat = in.list<ChatLine>("chat", CHAT_MIN_BYTES, read_chat);
  if (!chat) return tl::unexpected(chat.error());
  packet.chat = std::move(*chat);
  return packet;
}

size_t client_packet_size(const ClientPacket& packet) {
  size_t size = optional_u64_size(packet.ack);
  size += 8;
  for (const Action& action : packet.actions) size += ACTION_MIN_BYTES + INPUT_BYTES * action.inputs.size();
  size += 8 + RADIO_BYTES * packet.radio.size();
  size += packet.spawn ? 1 + optional_u64_size(packet.spawn->spawn_group) + 1 : 1;
  size += 1;
  size += 8;
  for (const ChatLine& line : packet.chat) size += CHAT_MIN_BYTES + line.text.size();
  return size;
}

std::vector<uint8_t> encode_client_packet(const ClientPacket& packet) {
  base::ByteWriter out(client_packet_size(packet));
  write_client_packet(out, packet);
  return out.take();
}

}  // namespace server

namespace udp {

std::vector<uint8_t> client_datagram(Ticket ticket, const ClientPacket& packet) {
  base::ByteWriter out(server::CLIENT_PACKET_OFFSET + server::client_packet_size(packet));
  out.u8(static_cast<uint8_t>(server::PacketType::Client));
  out.u64(ticket);
  server::write_client_packet(out, packet);
  return out.take();
}

}  // namespace udp
