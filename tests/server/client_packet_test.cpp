// The Client datagram and its ClientPacket byte for byte, the refusals that drop a whole packet, hostile counts,
// and seeded round trips through the fixed-width form.
#include "server/datagrams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "hex.h"

namespace {

using server_test::hex;
using server_test::to_hex;
using Kind = server::DecodeError::Kind;

// Two hand-written datagrams fix the wire format: the encoder has to produce them and the decoder
// has to turn them back into the packets they stand for. The refusal tests copy the full
// datagram's body, damage it at offsets worked out by hand, and check the error's kind, field or
// position. Those positions count from the start of the body, after the type byte and the ticket.
// A seeded generator then covers combinations of fields that the two fixed packets do not reach.
const server::Ticket TICKET = 0x0102030405060708;

// The bytes and the offsets below are derived from these values, so a change to a list's length or
// to a text here moves them as well. One action has inputs and the other has none, so an empty
// inner list is encoded too.
const server::ClientPacket FULL_PACKET{
    .ack = 100,
    .actions = {{.step = 7, .inputs = {{.index = 3, .value = 1.0f}, {.index = 54, .value = -0.5f}}},
                {.step = 8, .inputs = {}}},
    .radio = {{.seq = 1, .menu = 2, .item = 3}},
    .spawn = server::SpawnRequest{.spawn_group = 9, .kit = 1},
    .hold = true,
    .chat = {{.seq = 0, .to_all = true, .text = "gg"}, {.seq = 1, .to_all = false, .text = "go"}},
};

// The body after the ticket is 137 bytes: 9 for ack, 64 for the actions, 14 for radio, 11 for
// spawn, 1 for hold and 38 for chat.
const std::vector<uint8_t> FULL_DATAGRAM = hex(
    "03 | 08 07 06 05 04 03 02 01"                             // type, ticket
    "   | 01 64 00 00 00 00 00 00 00"                          // ack 100
    "   | 02 00 00 00 00 00 00 00"                             // two actions
    "   |   07 00 00 00 00 00 00 00 | 02 00 00 00 00 00 00 00" // step 7, two inputs
    "   |     03 00 00 00 00 00 00 00 00 00 80 3f"             // (3, 1.0)
    "   |     36 00 00 00 00 00 00 00 00 00 00 bf"             // (54, -0.5)
    "   |   08 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00" // step 8, no inputs
    "   | 01 00 00 00 00 00 00 00 | 01 00 00 00 02 03"         // radio (1, 2, 3)
    "   | 01 | 01 09 00 00 00 00 00 00 00 | 01"                // spawn: group 9, kit 1
    "   | 01"                                                  // hold
    "   | 02 00 00 00 00 00 00 00"                             // two chat lines
    "   |   00 00 00 00 01 02 00 00 00 00 00 00 00 67 67"      // (0, all, "gg")
    "   |   01 00 00 00 00 02 00 00 00 00 00 00 00 67 6f");    // (1, side, "go")

// An absent option costs one zero tag byte and an empty list still costs its eight-byte count: 9 +
// 1 + 8 + 8 + 1 + 1 + 8 = 36.
const std::vector<uint8_t> SMALLEST_DATAGRAM = hex(
    "03 | 08 07 06 05 04 03 02 01 | 00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 | 00"
    "   | 00 00 00 00 00 00 00 00");

// The result is a view, so the vector must outlive it. The datagram must hold at least
// CLIENT_PACKET_OFFSET bytes, since subspan past the end is undefined.
std::span<const uint8_t> packet_body(const std::vector<uint8_t>& datagram) {
  return std::span<const uint8_t>(datagram).subspan(server::CLIENT_PACKET_OFFSET);
}

TEST(ClientPacket, IsByteExactBothWays) {
  struct Case {
    const char* what;
    server::ClientPacket packet;
    const std::vector<uint8_t>& bytes;
  } cases[] = {
      {"every field used", FULL_PACKET, FULL_DATAGRAM},
      {"the smallest packet", server::ClientPacket{}, SMALLEST_DATAGRAM},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_hex(udp::client_datagram(TICKET, c.packet)), to_hex(c.bytes)) << c.what;
    // The size is computed from the packet alone and has to agree with what the encoder writes; it
    // counts the body only, hence the added offset.
    EXPECT_EQ(server::client_packet_size(c.packet) + server::CLIENT_PACKET_OFFSET, c.bytes.size()) << c.what;
    EXPECT_EQ(server::packet_type(c.bytes), server::PacketType::Client);
    EXPECT_EQ(*udp::read_ticket(std::span<const uint8_t>(c.bytes).subspan(server::TICKET_OFFSET)), TICKET);
    auto decoded = server::read_client_packet(packet_body(c.bytes));
    // ASSERT rather than EXPECT, because the next line dereferences the result.
    ASSERT_TRUE(decoded) << c.what << ": " << decoded.error().text();
    EXPECT_EQ(*decoded, c.packet) << c.what;
  }
  EXPECT_EQ(SMALLEST_DATAGRAM.size(), 36u);
}

TEST(ClientPacket, SpawnRequestWithoutGroupAndAckAbsentAreDistinctForms) {
  // The two options nest: 01 says a spawn request is there, 00 that it names no group, 04 is the
  // kit. A packet without any request has a single 00 in that place.
  server::ClientPacket packet{.spawn = server::SpawnRequest{.spawn_group = std::nullopt, .kit = 4}};
  auto bytes = server::encode_client_packet(packet);
  EXPECT_EQ(to_hex(bytes), to_hex(hex("00 | 00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 01 00 04 | 00"
                                      "   | 00 00 00 00 00 00 00 00")));
  EXPECT_EQ(*server::read_client_packet(bytes), packet);
}

// Offsets in the body of FULL_DATAGRAM.
constexpr size_t ACK_TAG = 0;
// The ack tag and its eight-byte value come first, 1 + 8 = 9. With ack absent the count would
// stand at 1, so these offsets hold for FULL_DATAGRAM only.
constexpr size_t ACTIONS_COUNT = 9;
// Skips the actions count and the first step: 9 + 8 + 8 = 25.
constexpr size_t FIRST_INPUTS_COUNT = ACTIONS_COUNT + 8 + 8;
// The first action takes 16 bytes for step and count plus two inputs of 12; the second takes 16
// alone. That gives 9 + 8 + 40 + 16 = 73.
constexpr size_t RADIO_COUNT = ACTIONS_COUNT + 8 + (16 + 24) + 16;
constexpr size_t SPAWN_TAG = RADIO_COUNT + 8 + 6;
constexpr size_t GROUP_TAG = SPAWN_TAG + 1;
// The group is a tag and eight bytes, then one byte of kit: 88 + 9 + 1 = 98.
constexpr size_t HOLD = GROUP_TAG + 9 + 1;
constexpr size_t CHAT_COUNT = HOLD + 1;
constexpr size_t FIRST_TO_ALL = CHAT_COUNT + 8 + 4;
constexpr size_t FIRST_TEXT = FIRST_TO_ALL + 1 + 8;  // the first chat text's bytes, after its length

// Each case changes a single byte of a valid body, so the error can come from nothing else. A bad
// text is reported where its length begins, at 112, although the changed byte is at 120.
TEST(ClientPacket, ABadByteAnywhereRefusesTheWholePacket) {
  struct Case {
    const char* what;
    size_t at;
    uint8_t byte;
    Kind kind;
    const char* text;
  } cases[] = {
      {"ack tag 2", ACK_TAG, 2, Kind::BadTag, "ack: option tag 2 at 0"},
      {"spawn tag 2", SPAWN_TAG, 2, Kind::BadTag, "spawn: option tag 2 at 87"},
      {"spawn group tag 255", GROUP_TAG, 255, Kind::BadTag, "spawn.spawn_group: option tag 255 at 88"},
      {"hold byte 2", HOLD, 2, Kind::BadBool, "hold: bool byte 2 at 98"},
      {"to_all byte 3", FIRST_TO_ALL, 3, Kind::BadBool, "chat.to_all: bool byte 3 at 111"},
      {"chat text not UTF-8", FIRST_TEXT, 0xC3, Kind::InvalidUtf8, "chat.text: text at 112 is not valid UTF-8"},
  };
  std::vector<uint8_t> body(packet_body(FULL_DATAGRAM).begin(), packet_body(FULL_DATAGRAM).end());
  // These two checks catch offsets that no longer match the datagram before the cases rely on
  // them.
  ASSERT_EQ(body[HOLD], 1);
  ASSERT_EQ(body[FIRST_TEXT], 'g');
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = body;
    bad[c.at] = c.byte;
    auto refused = server::read_client_packet(bad);
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error().kind, c.kind) << c.what;
    EXPECT_EQ(refused.error().text(), c.text) << c.what;
  }
}

// The smallest action is 16 bytes, a step and an empty inputs count. After the actions count 137 -
// 17 = 120 bytes are left, enough for seven such actions (112) but not eight (128), so a count of
// 8 is already refused.
TEST(ClientPacket, HostileCountsFailAtOnceWithoutReserving) {
  struct Case {
    const char* what;
    size_t at;
    uint64_t count;
    std::string_view field;
  } cases[] = {
      {"actions count 2^64 - 1", ACTIONS_COUNT, UINT64_MAX, "actions"},
      {"actions count one more than the bytes hold", ACTIONS_COUNT, 8, "actions"},
      {"inputs count 2^40", FIRST_INPUTS_COUNT, uint64_t{1} << 40, "actions.inputs"},
      {"radio count 2^62", RADIO_COUNT, uint64_t{1} << 62, "radio"},
      {"chat count 2^63", CHAT_COUNT, uint64_t{1} << 63, "chat"},
  };
  std::vector<uint8_t> body(packet_body(FULL_DATAGRAM).begin(), packet_body(FULL_DATAGRAM).end());
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = body;
    // Overwrites the eight count bytes low byte first, the order the wire uses.
    for (int i = 0; i < 8; ++i) bad[c.at + i] = static_cast<uint8_t>(c.count >> (8 * i));
    auto refused = server::read_client_packet(bad);
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error().kind, Kind::EndOfInput) << c.what;
    EXPECT_EQ(refused.error().field, c.field) << c.what;
    // The position just after the count shows that the count was weighed against the bytes left,
    // and not found wrong while elements were being read.
    EXPECT_EQ(refused.error().pos, c.at + 8) << c.what << ": refused before reading any element";
  }
}

TEST(ClientPacket, TrailingBytesAreIgnoredAndEveryCutIsRefused) {
  std::vector<uint8_t> longer = FULL_DATAGRAM;
  longer.insert(longer.end(), {0x02, 0xFF, 0x00});
  auto decoded = server::read_client_packet(packet_body(longer));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, FULL_PACKET);

  auto body = packet_body(FULL_DATAGRAM);
  // Runs from the empty body to one byte short of the whole. No cut can pass for a shorter packet,
  // because the last list's count promises lines that are then missing.
  for (size_t n = 0; n < body.size(); ++n) {
    auto refused = server::read_client_packet(body.first(n));
    ASSERT_FALSE(refused) << n;
    EXPECT_EQ(refused.error().kind, Kind::EndOfInput) << n;
  }
}

TEST(ClientPacket, FloatBitPatternsSurviveTheWire) {
  const float values[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::quiet_NaN(), 3.4e38f};
  server::ClientPacket packet;
  packet.actions.push_back({.step = 1});
  for (float v : values) packet.actions[0].inputs.push_back({.index = 0, .value = v});
  auto bytes = server::encode_client_packet(packet);
  auto decoded = server::read_client_packet(bytes);
  ASSERT_TRUE(decoded);
  // Bytes are compared instead of packets: NaN is unequal to itself, and -0.0 equals 0.0, so a
  // packet comparison would fail on the first and miss a lost sign on the second.
  EXPECT_EQ(server::encode_client_packet(*decoded), bytes);
  EXPECT_TRUE(std::isnan(decoded->actions[0].inputs[4].value));
  EXPECT_TRUE(std::signbit(decoded->actions[0].inputs[1].value));
}

// A packet drawn from a seeded generator, every field and list length varied.
server::ClientPacket random_packet(std::mt19937_64& rng) {
  // A plain remainder instead of a standard distribution, whose results differ between libraries.
  // n must not be 0.
  auto below = [&](uint64_t n) { return rng() % n; };
  auto text = [&] {
    // Characters of one to four UTF-8 bytes, appended whole, so the text is valid however they are
    // combined.
    static const char* pieces[] = {"a", "Z", " ", "é", "€", "😀", "\n", "\t"};
    std::string s;
    // below(6) is drawn once, and the test comes before the decrement, so the body runs 0 to 5
    // times. The other loops here count in the same way.
    for (uint64_t i = below(6); i-- > 0;) s += pieces[below(8)];
    return s;
  };
  server::ClientPacket p;
  if (below(2)) p.ack = rng();
  for (uint64_t i = below(4); i-- > 0;) {
    server::Action a{.step = rng()};
    for (uint64_t j = below(5); j-- > 0;) {
      // A signed 64-bit value times 1e-9 stays within about 9.2e9 either way. It is always finite,
      // so the round trip can compare packets with ==.
      a.inputs.push_back({.index = below(80), .value = static_cast<float>(static_cast<int64_t>(rng())) * 1e-9f});
    }
    p.actions.push_back(std::move(a));
  }
  for (uint64_t i = below(4); i-- > 0;) {
    p.radio.push_back({.seq = static_cast<uint32_t>(rng()), .menu = static_cast<uint8_t>(rng()),
                       .item = static_cast<uint8_t>(rng())});
  }
  if (below(2)) {
    p.spawn = server::SpawnRequest{.kit = static_cast<uint8_t>(rng())};
    // Drawn apart from the request itself, so requests without a group occur as well.
    if (below(2)) p.spawn->spawn_group = rng();
  }
  p.hold = below(2);
  for (uint64_t i = below(4); i-- > 0;) {
    p.chat.push_back({.seq = static_cast<uint32_t>(rng()), .to_all = below(2) == 1, .text = text()});
  }
  return p;
}

// The fixed seed makes a failure repeatable, and the index i in the message tells which packet it
// was.
TEST(ClientPacket, SeededRoundTrips) {
  std::mt19937_64 rng(1942);
  for (int i = 0; i < 500; ++i) {
    server::ClientPacket p = random_packet(rng);
    std::vector<uint8_t> datagram = udp::client_datagram(TICKET, p);
    ASSERT_EQ(datagram.size(), server::CLIENT_PACKET_OFFSET + server::client_packet_size(p));
    auto decoded = server::read_client_packet(packet_body(datagram));
    ASSERT_TRUE(decoded) << i << ": " << decoded.error().text();
    EXPECT_EQ(*decoded, p) << i;
  }
}

}  // namespace
