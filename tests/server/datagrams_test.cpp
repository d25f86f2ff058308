// The small datagrams byte for byte: Hello, Welcome (and its cut to 1472 bytes), Ticket, Leave, Refuse and the
// type byte, both ways, with the refusals a hostile or broken sender meets.
#include "server/datagrams.h"

#include <gtest/gtest.h>

#include "hex.h"

namespace {

using server_test::hex;
using server_test::to_hex;
using Kind = server::DecodeError::Kind;

// Each small datagram is checked against bytes written by hand, encoded and decoded, and then
// damaged to see which error the reader gives. The readers take what follows the type byte, so
// body() removes it, and an error's position is one less than the index in the datagram. body()
// returns a view and needs a datagram of at least one byte that outlives it. The Welcome is also
// tested for its size limit, where lines are given up from the end until the rest fits.
std::span<const uint8_t> body(const std::vector<uint8_t>& datagram) {
  return std::span<const uint8_t>(datagram).subspan(1);
}

const server::HelloPacket BOB_HELLO{
    .magic = server::HELLO_MAGIC, .protocol = 5, .token = 0x1122334455667788, .team = 1, .kit = 2, .name = "Bob"};

// The fixed fields fill 24 bytes after the type byte, so the name's length starts at body position
// 24, index 25 in the datagram. The tests below use both numbers.
const std::vector<uint8_t> BOB_HELLO_BYTES = hex(
    "01 | 71 7a 6b 00 | 05 00 00 00 | 88 77 66 55 44 33 22 11 | 01 00 00 00 | 02 00 00 00"
    "   | 03 00 00 00 00 00 00 00 42 6f 62");

// The second line is empty on purpose: it still takes its eight-byte length on the wire and must
// come back as a line.
const server::Welcome WAKE_WELCOME{
    .mod = "bf1942", .level = "Wake", .mode = "conquest", .player = 3, .lines = {"Hi", ""}};

const std::vector<uint8_t> WAKE_WELCOME_BYTES = hex(
    "02 | 06 00 00 00 00 00 00 00 62 66 31 39 34 32"
    "   | 04 00 00 00 00 00 00 00 57 61 6b 65"
    "   | 08 00 00 00 00 00 00 00 63 6f 6e 71 75 65 73 74"
    "   | 03 00 00 00"
    "   | 02 00 00 00 00 00 00 00 | 02 00 00 00 00 00 00 00 48 69 | 00 00 00 00 00 00 00 00");

TEST(Datagrams, HelloIsByteExactBothWays) {
  EXPECT_EQ(to_hex(udp::hello_datagram(BOB_HELLO)), to_hex(BOB_HELLO_BYTES));
  // The size leaves out the type byte.
  EXPECT_EQ(udp::hello_size(BOB_HELLO), BOB_HELLO_BYTES.size() - 1);
  auto decoded = udp::read_hello(body(BOB_HELLO_BYTES));
  ASSERT_TRUE(decoded) << decoded.error().text();
  EXPECT_EQ(*decoded, BOB_HELLO);
  EXPECT_EQ(server::packet_type(BOB_HELLO_BYTES), server::PacketType::Hello);
}

TEST(Datagrams, HelloNeedsThirtyThreeBytesAndIgnoresWhatFollowsTheName) {
  auto empty_name = udp::hello_datagram(server::HelloPacket{});
  ASSERT_EQ(empty_name.size(), 33u);
  ASSERT_TRUE(udp::read_hello(body(empty_name)));

  // The body keeps 31 bytes, so from position 24 only seven remain for the eight of the length.
  std::vector<uint8_t> cut(empty_name.begin(), empty_name.end() - 1);  // the name's length cut off
  auto refused = udp::read_hello(body(cut));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Kind::EndOfInput);
  EXPECT_EQ(refused.error().text(), "name: truncated at 24 (+8)");

  std::vector<uint8_t> longer = BOB_HELLO_BYTES;
  for (uint8_t b : {0xFF, 0x00, 0x07}) longer.push_back(b);
  auto decoded = udp::read_hello(body(longer));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, BOB_HELLO);
}

TEST(Datagrams, HelloKeepsMagicProtocolAndTeamAsSentForAdmissionToJudge) {
  // A team of 7 and a foreign magic decode without error, so code that uses a decoded Hello has to
  // check these values itself.
  server::HelloPacket odd{.magic = 0xDEADBEEF, .protocol = 4, .token = 0, .team = 7, .kit = 99, .name = "é"};
  auto decoded = udp::read_hello(body(udp::hello_datagram(odd)));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, odd);
}

TEST(Datagrams, TextsMustBeValidUtf8) {
  // stray, cut, surrogate, overlong, above U+10FFFF
  for (const char* bad : {"\xFF", "Bo\xC3", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"}) {
    // The encoder writes the name's bytes without checking them, which lets the test build the bad
    // datagram with it.
    std::vector<uint8_t> datagram = udp::hello_datagram(server::HelloPacket{.name = bad});
    auto refused = udp::read_hello(body(datagram));
    ASSERT_FALSE(refused) << to_hex(datagram);
    EXPECT_EQ(refused.error().kind, Kind::InvalidUtf8);
    EXPECT_EQ(refused.error().text(), "name: text at 24 is not valid UTF-8");
  }
  server::Welcome welcome = WAKE_WELCOME;
  welcome.lines[1] = "\x80";
  auto refused = udp::read_welcome(body(udp::welcome_datagram(welcome)));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Kind::InvalidUtf8);
}

TEST(Datagrams, TextLengthBeyondTheDatagramFailsWithoutCopying) {
  std::vector<uint8_t> datagram = BOB_HELLO_BYTES;
  // The length is read at 24 and ends at 32. Added to that position it would wrap round to 31 and
  // seem to fit, so the reader has to compare it with the bytes left.
  for (int i = 0; i < 8; ++i) datagram[25 + i] = 0xFF;  // the name's length: 2^64 - 1
  auto refused = udp::read_hello(body(datagram));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Kind::EndOfInput);
  EXPECT_EQ(refused.error().pos, 32u);
}

TEST(Datagrams, WelcomeIsByteExactBothWays) {
  EXPECT_EQ(to_hex(udp::welcome_datagram(WAKE_WELCOME)), to_hex(WAKE_WELCOME_BYTES));
  EXPECT_EQ(to_hex(udp::encode_welcome(WAKE_WELCOME)), to_hex({WAKE_WELCOME_BYTES.begin() + 1, WAKE_WELCOME_BYTES.end()}));
  // The fixed 36 bytes are three text lengths of 8, the player's 4 and the line count's 8; each
  // line adds 8 and its own bytes.
  EXPECT_EQ(udp::welcome_size(WAKE_WELCOME), 36u + 6 + 4 + 8 + (8 + 2) + (8 + 0));
  auto decoded = udp::read_welcome(body(WAKE_WELCOME_BYTES));
  ASSERT_TRUE(decoded) << decoded.error().text();
  EXPECT_EQ(*decoded, WAKE_WELCOME);
}

TEST(Datagrams, WelcomeLineCountBeyondTheBytesLeftFailsAtOnce) {
  std::vector<uint8_t> datagram = WAKE_WELCOME_BYTES;
  // 1 + 14 + 12 + 16 + 4 = 47, the index in the whole datagram. The position expected below is 47
  // - 1 + 8 = 54, counted in the body.
  size_t count_at = 1 + (8 + 6) + (8 + 4) + (8 + 8) + 4;
  datagram[count_at + 5] = 0x01;  // 2^40 + 2 lines declared
  auto refused = udp::read_welcome(body(datagram));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Kind::EndOfInput);
  EXPECT_EQ(refused.error().field, "lines");
  EXPECT_EQ(refused.error().pos, count_at - 1 + 8) << "refused right after the count, before any line";
}

// Takes lengths only, as nothing but the size matters to the cut. An empty Welcome built this way
// is 37 bytes as a datagram.
server::Welcome welcome_of(size_t mod, size_t level, size_t mode, std::vector<size_t> lines) {
  server::Welcome w{.mod = std::string(mod, 'm'), .level = std::string(level, 'l'), .mode = std::string(mode, 'c')};
  for (size_t n : lines) w.lines.push_back(std::string(n, 'x'));
  return w;
}

// The edge is exact: 60 bytes without lines, plus 708 and 704, is 1472 and keeps both, while one
// byte more loses the last. With lines of 1400, 10 and 10 the total is 37 + 1408 + 18 + 18 = 1481;
// dropping the last leaves 1463, so the large first line stays.
TEST(Datagrams, WelcomeLinesAreCutFromTheEndToFit1472Bytes) {
  struct Case {
    const char* what;
    server::Welcome welcome;
    size_t lines_kept;
  } cases[] = {
      // 1 + 36 + 23 + 708 = 768 fits; another 708 makes 1476.
      {"second 700-byte line dropped", welcome_of(5, 10, 8, {700, 700}), 1},
      {"exactly 1472 bytes keeps all", welcome_of(5, 10, 8, {700, 696}), 2},
      {"1473 bytes drops the last", welcome_of(5, 10, 8, {700, 697}), 1},
      {"lines go from the end even when an earlier one is larger", welcome_of(0, 0, 0, {1400, 10, 10}), 2},
      {"no line fits", welcome_of(0, 0, 0, {1428}), 0},
      {"texts alone too long: sent without lines", welcome_of(1500, 0, 0, {1, 2}), 0},
      {"nothing to cut", welcome_of(1500, 0, 0, {}), 0},
  };
  for (Case& c : cases) {
    // The cut works in place, so it gets a copy, and the kept lines can be compared with the
    // original ones.
    server::Welcome w = c.welcome;
    udp::cut_welcome_lines(w);
    EXPECT_EQ(w.lines.size(), c.lines_kept) << c.what;
    for (size_t i = 0; i < w.lines.size(); ++i) EXPECT_EQ(w.lines[i], c.welcome.lines[i]) << c.what;
    // The limit is checked only while lines remain: with a mod name of 1500 bytes the datagram is
    // over 1472 even when no line is left.
    if (!w.lines.empty()) {
      EXPECT_LE(udp::welcome_datagram(w).size(), server::MAX_WELCOME_DATAGRAM_BYTES) << c.what;
    }
  }
  server::Welcome exact = welcome_of(5, 10, 8, {700, 696});
  EXPECT_EQ(udp::welcome_datagram(exact).size(), 1472u);
}

TEST(Datagrams, TicketLeaveAndRefuseAreByteExactBothWays) {
  const server::Ticket ticket = 0x0102030405060709;
  struct Case {
    std::vector<uint8_t> made;
    const char* bytes;
    server::PacketType type;
  } cases[] = {
      {udp::ticket_datagram(ticket), "06 09 07 06 05 04 03 02 01", server::PacketType::Ticket},
      {udp::leave_datagram(ticket), "05 09 07 06 05 04 03 02 01", server::PacketType::Leave},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_hex(c.made), to_hex(hex(c.bytes)));
    EXPECT_EQ(server::packet_type(c.made), c.type);
    auto read = udp::read_ticket(body(c.made));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, ticket);
  }
  // A Leave's bytes after the ticket are ignored; eight bytes in all are too few.
  auto leave = hex("05 09 07 06 05 04 03 02 01 ff ff");
  EXPECT_EQ(*udp::read_ticket(body(leave)), ticket);
  // The type byte is one of the eight, which leaves seven for the ticket.
  auto short_leave = hex("05 09 07 06 05 04 03 02");
  EXPECT_FALSE(udp::read_ticket(body(short_leave)));

  EXPECT_EQ(udp::refuse_datagram(server::RefuseReason::WrongProtocol), hex("07 01"));
  EXPECT_EQ(udp::refuse_datagram(server::RefuseReason::ServerFull), hex("07 02"));
  // The vector from hex is a temporary that lasts to the end of the full expression, so the view
  // body makes of it must be used up within this statement.
  EXPECT_EQ(*udp::read_refuse(body(hex("07 01"))), server::RefuseReason::WrongProtocol);
  EXPECT_EQ(*udp::read_refuse(body(hex("07 02"))), server::RefuseReason::ServerFull);
  for (const char* bad : {"07 00", "07 03", "07 ff"}) {
    auto refused = udp::read_refuse(body(hex(bad)));
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error().kind, Kind::UnknownReason);
  }
  EXPECT_EQ(udp::read_refuse(body(hex("07 03"))).error().text(), "reason: refuse reason 3 at 0");
  // With the type byte alone the body is empty, which is a missing byte and not an unknown reason.
  EXPECT_EQ(udp::read_refuse(body(hex("07"))).error().kind, Kind::EndOfInput);
}

TEST(Datagrams, OnlyTheSevenTypeBytesAreKnown) {
  // An empty datagram has no type and must not be read from.
  EXPECT_EQ(server::packet_type({}), std::nullopt);
  // Tries each possible byte: 0 and 8 to 255 give no type, and 1 to 7 give the value of the same
  // number.
  for (int b = 0; b < 256; ++b) {
    std::vector<uint8_t> datagram = {static_cast<uint8_t>(b)};
    auto type = server::packet_type(datagram);
    EXPECT_EQ(type.has_value(), b >= 1 && b <= 7) << b;
    if (type) {
      EXPECT_EQ(static_cast<int>(*type), b);
    }
  }
  EXPECT_EQ(server::name(server::PacketType::Snapshot), "Snapshot");
  EXPECT_EQ(server::name(server::RefuseReason::ServerFull), "ServerFull");
}

TEST(Datagrams, EveryCutOfAValidRecordIsRefused) {
  // The body is one byte shorter than the datagram, so n stops at one less than the whole body.
  // For Bob's 36 bytes that is 0 to 34, out of a body of 35.
  for (size_t n = 0; n + 1 < BOB_HELLO_BYTES.size(); ++n) {
    EXPECT_FALSE(udp::read_hello(body(BOB_HELLO_BYTES).first(n))) << n;
  }
  for (size_t n = 0; n + 1 < WAKE_WELCOME_BYTES.size(); ++n) {
    EXPECT_FALSE(udp::read_welcome(body(WAKE_WELCOME_BYTES).first(n))) << n;
  }
}

}  // namespace
