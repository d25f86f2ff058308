// The server's system calls on this system: a UDP socket drained without blocking over loopback, replies to the
// sender's address, a port that is taken, the random source, the clock, and the console rule.
#include "base/system.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using base::UdpSocket;

std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

base::SocketAddress loopback(uint16_t port) {
  return base::SocketAddress{.family = base::AddressFamily::V4, .ip = {127, 0, 0, 1}, .port = port};
}

// Receives what is queued, waiting at most about two seconds for the first datagram (loopback delivery is not
// instant on every system); then drains without waiting.
std::vector<std::string> drain(UdpSocket& socket, size_t want) {
  std::vector<std::string> got;
  std::vector<uint8_t> buffer(base::MAX_UDP_PAYLOAD_BYTES);
  for (int round = 0; round < 2000 && got.size() < want; ++round) {
    for (;;) {
      auto r = socket.receive(buffer);
      EXPECT_TRUE(r.has_value()) << r.error().text();
      if (!r || !*r) break;
      got.emplace_back(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>((*r)->size_bytes));
    }
    if (got.size() < want) base::sleep_seconds(0.001);
  }
  return got;
}

TEST(UdpSocket, AnEmptySocketGivesNothingAtOnce) {
  auto socket = UdpSocket::bind("127.0.0.1", 0);
  ASSERT_TRUE(socket) << socket.error().text();
  EXPECT_NE(socket->local_port(), 0);
  std::vector<uint8_t> buffer(64);
  for (int i = 0; i < 3; ++i) {
    auto r = socket->receive(buffer);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_FALSE(r->has_value());
  }
}

TEST(UdpSocket, DrainsEveryQueuedDatagramAndAnswersTheSender) {
  auto server = UdpSocket::bind("0.0.0.0", 0);
  auto client = UdpSocket::bind("127.0.0.1", 0);
  ASSERT_TRUE(server) << server.error().text();
  ASSERT_TRUE(client) << client.error().text();
  for (std::string_view text : {"hello", "", "third"}) {
    ASSERT_TRUE(client->send_to(bytes(text), loopback(server->local_port())));
  }
  std::vector<uint8_t> buffer(base::MAX_UDP_PAYLOAD_BYTES);
  std::vector<std::string> got;
  base::SocketAddress from;
  for (int round = 0; round < 2000 && got.size() < 3; ++round) {
    for (;;) {
      auto r = server->receive(buffer);
      ASSERT_TRUE(r) << r.error().text();
      if (!*r) break;
      from = (*r)->from;
      got.emplace_back(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>((*r)->size_bytes));
    }
    if (got.size() < 3) base::sleep_seconds(0.001);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"hello", "", "third"}));
  EXPECT_EQ(from, loopback(client->local_port()));
  EXPECT_EQ(base::text(from), "127.0.0.1:" + std::to_string(client->local_port()));

  ASSERT_TRUE(server->send_to(bytes("welcome"), from));
  EXPECT_EQ(drain(*client, 1), std::vector<std::string>{"welcome"});
}

TEST(UdpSocket, ALargestDatagramArrivesWhole) {
  auto server = UdpSocket::bind("127.0.0.1", 0);
  auto client = UdpSocket::bind("127.0.0.1", 0);
  ASSERT_TRUE(server && client);
  std::string big(1400, 'x');
  std::generate(big.begin(), big.end(), [n = 0]() mutable { return static_cast<char>('a' + n++ % 26); });
  ASSERT_TRUE(client->send_to(bytes(big), loopback(server->local_port())));
  EXPECT_EQ(drain(*server, 1), std::vector<std::string>{big});
}

TEST(UdpSocket, ADatagramToAClosedPortDoesNotBreakTheNextReceive) {
  auto server = UdpSocket::bind("127.0.0.1", 0);
  ASSERT_TRUE(server);
  uint16_t closed_port = 0;
  {
    auto gone = UdpSocket::bind("127.0.0.1", 0);
    ASSERT_TRUE(gone);
    closed_port = gone->local_port();
  }
  // The system may answer with "port unreachable", which Windows would report on the next receive.
  ASSERT_TRUE(server->send_to(bytes("anyone?"), loopback(closed_port)));
  base::sleep_seconds(0.05);
  std::vector<uint8_t> buffer(64);
  auto r = server->receive(buffer);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_FALSE(r->has_value());
}

TEST(UdpSocket, BindErrorsNameTheirStep) {
  auto first = UdpSocket::bind("127.0.0.1", 0);
  ASSERT_TRUE(first);
  auto taken = UdpSocket::bind("127.0.0.1", first->local_port());
  ASSERT_FALSE(taken);
  // The bind is the operation itself: its caller names it, so the error is the system's text alone.
  EXPECT_FALSE(taken.error().text().empty());
  EXPECT_EQ(taken.error().text().find("bind"), std::string::npos) << taken.error().text();
  auto bad = UdpSocket::bind("not an address.invalid", 0);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().text().starts_with("resolve not an address.invalid: ")) << bad.error().text();
}

TEST(SocketAddress, TextForBothFamilies) {
  EXPECT_EQ(base::text(loopback(14567)), "127.0.0.1:14567");
  base::SocketAddress v6{.family = base::AddressFamily::V6, .port = 5};
  v6.ip[15] = 1;
  EXPECT_EQ(base::text(v6), "[::1]:5");
}

TEST(OsRandom, FillsEveryByteAndNeverRepeats) {
  std::set<std::array<uint8_t, 16>> seen;
  for (int i = 0; i < 8; ++i) {
    std::array<uint8_t, 16> key{};
    ASSERT_TRUE(base::os_random(key));
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 8u);
  std::vector<uint8_t> none;
  EXPECT_TRUE(base::os_random(none));
}

TEST(MonotonicClock, NeverGoesBackAndASleepPassesTime) {
  double last = base::monotonic_seconds();
  for (int i = 0; i < 1000; ++i) {
    double now = base::monotonic_seconds();
    ASSERT_GE(now, last);
    last = now;
  }
  base::sleep_seconds(0.002);
  EXPECT_GT(base::monotonic_seconds(), last);
  base::sleep_seconds(0);
  base::sleep_seconds(-1);
}

TEST(Console, OwnedOnlyWhenThisProcessIsAloneOnIt) {
  // Under a test runner the program never sits alone on a console of its own; where the system keeps no list
  // (POSIX) there is no answer at all.
  std::optional<uint32_t> count = base::console_process_count();
#ifdef _WIN32
  if (count) {
    EXPECT_NE(*count, 0u);
  }
#else
  EXPECT_FALSE(count.has_value());
#endif
  EXPECT_EQ(base::owns_console(), count == 1u);
}

}  // namespace
