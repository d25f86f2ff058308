// The endpoint's pieces that need no peer: the ticket's SipHash-1-3 against a plain implementation written from
// the algorithm's definition (itself checked against the published SipHash-2-4 vector), the drain's cap, the
// Snapshot datagram that does not fit, and the usage of too few arguments on a console of the program's own.
#include <gtest/gtest.h>

#include <random>

#include "game_fixture.h"
#include "server/endpoint.h"
#include "server/options.h"

namespace {

// SipHash-c-d as defined: the message padded with zeros to a multiple of 8 bytes less one, then its length mod 256,
// read as little-endian words; c rounds per word, d rounds at the end after v2 ^= 0xff.
uint64_t plain_siphash(int c, int d, uint64_t k0, uint64_t k1, const std::vector<uint8_t>& message) {
  uint64_t v[4] = {k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                   k1 ^ 0x7465646279746573ULL};
  auto rotl = [](uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
  auto sipround = [&] {
    v[0] += v[1]; v[1] = rotl(v[1], 13); v[1] ^= v[0]; v[0] = rotl(v[0], 32);
    v[2] += v[3]; v[3] = rotl(v[3], 16); v[3] ^= v[2];
    v[0] += v[3]; v[3] = rotl(v[3], 21); v[3] ^= v[0];
    v[2] += v[1]; v[1] = rotl(v[1], 17); v[1] ^= v[2]; v[2] = rotl(v[2], 32);
  };
  std::vector<uint8_t> padded = message;
  while (padded.size() % 8 != 7) padded.push_back(0);
  padded.push_back(static_cast<uint8_t>(message.size()));
  for (size_t at = 0; at < padded.size(); at += 8) {
    uint64_t m = 0;
    for (int i = 0; i < 8; ++i) m |= static_cast<uint64_t>(padded[at + static_cast<size_t>(i)]) << (8 * i);
    v[3] ^= m;
    for (int i = 0; i < c; ++i) sipround();
    v[0] ^= m;
  }
  v[2] ^= 0xff;
  for (int i = 0; i < d; ++i) sipround();
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

TEST(SipHash, OneThreeAgreesWithTheDefinitionAtEveryLength) {
  const uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  std::vector<uint8_t> fifteen(15);
  for (size_t i = 0; i < fifteen.size(); ++i) fifteen[i] = static_cast<uint8_t>(i);
  // The published SipHash-2-4 vector (key 00..0f, message 00..0e) shows the plain implementation right.
  ASSERT_EQ(plain_siphash(2, 4, k0, k1, fifteen), 0xa129ca6149be45e5ULL);
  std::mt19937_64 random(7);
  for (size_t length = 0; length <= 64; ++length) {
    std::vector<uint8_t> message(length);
    for (auto& b : message) b = static_cast<uint8_t>(random());
    const uint64_t a = random(), b = random();
    EXPECT_EQ(udp::siphash13(a, b, message), plain_siphash(1, 3, a, b, message)) << length;
  }
  EXPECT_NE(udp::siphash13(k0, k1, fifteen), plain_siphash(2, 4, k0, k1, fifteen));
}

TEST(Ticket, TheHashedMessageCarriesThePortLittleEndian) {
  // Keys drawn as the bytes 00..0f give k0 = 0x0706050403020100 and k1 = 0x0f0e0d0c0b0a0908.
  auto endpoint = udp::UdpServer::create("127.0.0.1", 0, "m", "l", "conquest", [](std::span<uint8_t> out) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i);
    return base::IoResult<void>{};
  });
  ASSERT_TRUE(endpoint);
  const uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  base::SocketAddress v4{.family = base::AddressFamily::V4, .port = 0x1234};
  v4.ip[0] = 10;
  v4.ip[1] = 1;
  v4.ip[2] = 2;
  v4.ip[3] = 3;
  // The family 0 as 8 bytes, the address in network order, then the port low byte first.
  const std::vector<uint8_t> message{0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 2, 3, 0x34, 0x12};
  EXPECT_EQ(udp::ticket(*endpoint, v4), plain_siphash(1, 3, k0, k1, message) | 1);
  const std::vector<uint8_t> swapped{0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 2, 3, 0x12, 0x34};
  EXPECT_NE(udp::ticket(*endpoint, v4), plain_siphash(1, 3, k0, k1, swapped) | 1);

  base::SocketAddress v6{.family = base::AddressFamily::V6, .port = 0xABCD, .flow_info = 0x01020304,
                         .scope_id = 0x0A0B0C0D};
  for (size_t i = 0; i < 16; ++i) v6.ip[i] = static_cast<uint8_t>(0xF0 + i);
  std::vector<uint8_t> message6{1, 0, 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < 16; ++i) message6.push_back(static_cast<uint8_t>(0xF0 + i));
  for (int b : {0xCD, 0xAB, 0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A}) message6.push_back(static_cast<uint8_t>(b));
  EXPECT_EQ(udp::ticket(*endpoint, v6), plain_siphash(1, 3, k0, k1, message6) | 1);
}

TEST(Endpoint, ADrainHandlesAtMost4096DatagramsAndLeavesTheRestForTheNext) {
  auto game = server::testing::demo_game(0);
  auto endpoint = udp::UdpServer::create("127.0.0.1", 0, "m", "l", "conquest");
  ASSERT_TRUE(endpoint);
  const std::vector<uint8_t> ignored{4, 0};  // a Snapshot: the server ignores it and answers nothing
  base::SocketAddress from{.family = base::AddressFamily::V4, .port = 9};
  from.ip[0] = 127;
  from.ip[3] = 1;
  uint64_t asked = 0;
  // A sender that never runs dry.
  const size_t handled = udp::drain(*endpoint, *game, [&]() -> std::optional<udp::Incoming> {
    ++asked;
    return udp::Incoming{.bytes = ignored, .from = from};
  });
  EXPECT_EQ(handled, udp::MAX_DATAGRAMS_PER_DRAIN);
  EXPECT_EQ(asked, 4096u);
  uint64_t left = 10;
  EXPECT_EQ(udp::drain(*endpoint, *game, [&]() -> std::optional<udp::Incoming> {
    if (left == 0) return std::nullopt;
    --left;
    return udp::Incoming{.bytes = ignored, .from = from};
  }), 10u);
}

TEST(Endpoint, ASnapshotThatDoesNotFitADatagramIsNotSentAndSaysSo) {
  const auto fits = udp::snapshot_datagram(std::vector<uint8_t>(65506, 0xab));
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->size(), 65507u);
  EXPECT_EQ((*fits)[0], 4);
  EXPECT_EQ((*fits)[65506], 0xab);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(udp::snapshot_datagram(std::vector<uint8_t>(65507)));
  EXPECT_FALSE(udp::snapshot_datagram(std::vector<uint8_t>(70000)));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "udp: a snapshot of 65507 B does not fit a datagram\n"
            "udp: a snapshot of 70000 B does not fit a datagram\n");
}

TEST(TooFewArguments, TheConsoleIsAskedBeforeTheIntroAndAgainBeforeTheWait) {
  const std::string intro =
      "corvalisk-server is a dedicated server, run from a terminal with the game folder, a mod and a map:\n"
      "  .\\corvalisk-server \"C:\\Games\\Battlefield 1942\" bf1942 El_Alamein --bots 16\n"
      "To play, or to host a game for friends, open BF1942.exe (CREATE GAME). All the options:\n\n";
  const std::string wait = "\nPress Enter to close.\n";
  struct Case {
    bool first, second;  // the console's two answers: one process attached (the program's own)
    std::string out;
    int reads;
  } cases[] = {
      {false, false, "", 0},         // from a terminal
      {true, true, intro + wait, 1}, // a double click
      {true, false, intro, 0},       // a terminal attached in between
      {false, true, wait, 1},
  };
  for (const Case& c : cases) {
    int asked = 0, reads = 0;
    std::string out, err;
    const int code = server::too_few_arguments(server::UsageConsole{
        .owns_console = [&] { return ++asked == 1 ? c.first : c.second; },
        .out = [&](std::string_view text) { out += text; },
        .err = [&](std::string_view text) { err += text; },
        .read_line = [&] { ++reads; }});
    EXPECT_EQ(code, 2);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, server::usage_text());
    EXPECT_EQ(reads, c.reads);
  }
}

}  // namespace
