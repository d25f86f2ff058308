// corvalisk-soak <port> [--clients N] [--seconds S]: N test clients play on the server at 127.0.0.1 while
// one flooder sends random and spoofed datagrams and one admitted client sends maximum-size packets. Prints the
// snapshots and bytes each client got; exit code 1 when a client was served below 90 % of the step rate or a
// datagram without its ticket got a Welcome.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fmt/core.h"
#include "server/options.h"
#include "testclient/client.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs("usage: corvalisk-soak <port> [--clients N] [--seconds S]\n", stderr);
    return 2;
  }
  auto number = [&](std::string_view option, std::string_view value) {
    auto n = server::parse_number(option, value);
    if (!n) {
      std::fputs((n.error().message + "\n").c_str(), stderr);
      std::exit(2);
    }
    return *n;
  };
  const auto port = static_cast<uint16_t>(number("port", args[0]));
  const uint64_t count = std::min<uint64_t>(256, number("--clients", server::option_value(args, "--clients").value_or("64")));
  const double seconds = static_cast<double>(number("--seconds", server::option_value(args, "--seconds").value_or("60")));
  std::vector<testclient::Client> clients;
  for (uint64_t i = 0; i < count; ++i) {
    auto c = testclient::Client::open(port);
    if (!c) return 1;
    if (!c->join({.team = static_cast<uint32_t>(i % 3), .name = fmt::format("Soak{}", i)})) {
      std::printf("client %llu: not admitted\n", static_cast<unsigned long long>(i));
      return 1;
    }
    clients.push_back(std::move(*c));
  }
  auto flooder = testclient::Client::open(port);
  auto heavy = testclient::Client::open(port);
  if (!flooder || !heavy || !heavy->join({.name = "Heavy"})) return 1;
  std::mt19937_64 random(42);
  // The largest Client datagram: one action with as many input pairs as fit.
  server::ClientPacket big;
  big.actions.push_back({.step = 0});
  while (server::CLIENT_PACKET_OFFSET + server::client_packet_size(big) + 12 < server::MAX_DATAGRAM_BYTES) {
    big.actions[0].inputs.push_back({.index = random() % 80, .value = 1.0f});
  }
  const double start = base::monotonic_seconds();
  uint64_t flood_sent = 0, welcomes_to_flooder = 0;
  while (base::monotonic_seconds() - start < seconds) {
    for (auto& c : clients) {
      c.poll();
      c.send_inputs(c.latest ? c.latest->tick + 1 : 0, {{.index = 0, .value = 1.0f}, {.index = 5, .value = 0.5f}});
    }
    heavy->poll();
    big.actions[0].step = heavy->latest ? heavy->latest->tick + 1 : 0;
    big.ack = heavy->latest ? std::optional<uint64_t>(heavy->latest->tick) : std::nullopt;
    heavy->send(udp::client_datagram(heavy->ticket, big));
    for (int i = 0; i < 200; ++i, ++flood_sent) {
      std::vector<uint8_t> junk(1 + random() % 1400);
      for (auto& b : junk) b = static_cast<uint8_t>(random());
      switch (i % 4) {
        case 0: junk[0] = 3; break;                                            // a Client datagram with a guessed ticket
        case 1: junk = udp::hello_datagram({.token = random() | 1}); break;    // a Hello with a guessed ticket
        case 2: junk = udp::client_datagram(clients[i % clients.size()].ticket, {}); break;  // another's ticket
        default: break;                                                        // random bytes
      }
      flooder->send(junk);
    }
    for (;;) {
      auto got = flooder->wait(0);
      if (!got) break;
      if (!got->empty() && (*got)[0] == 2) ++welcomes_to_flooder;
    }
    base::sleep_seconds(1.0 / 30.0);
  }
  const double elapsed = base::monotonic_seconds() - start;
  int failures = 0;
  uint64_t bytes = 0;
  for (size_t i = 0; i < clients.size(); ++i) {
    auto& c = clients[i];
    c.poll();
    bytes += c.seen.bytes;
    const double rate = static_cast<double>(c.seen.snapshots) / elapsed;
    if (rate < 27.0 || c.seen.undecodable != 0) {
      std::printf("client %zu: %.1f snapshots/s, %llu undecodable\n", i, rate,
                  static_cast<unsigned long long>(c.seen.undecodable));
      ++failures;
    }
    c.leave();
  }
  heavy->leave();
  std::printf("soak: %zu clients for %.0f s, %llu flood datagrams, %llu welcomes without a ticket; %.0f B per client "
              "per second\n",
              clients.size(), elapsed, static_cast<unsigned long long>(flood_sent),
              static_cast<unsigned long long>(welcomes_to_flooder),
              static_cast<double>(bytes) / elapsed / static_cast<double>(clients.size()));
  return failures == 0 && welcomes_to_flooder == 0 ? 0 : 1;
}
