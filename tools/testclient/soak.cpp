// corvalisk-soak <port> [--clients N] [--seconds S]: N test clients play on the server at 127.0.0.1 while one
// flooder sends random and spoofed datagrams and one admitted client sends maximum-size packets. Prints what the
// clients got and the step rate they saw; exit code 1 when a datagram without its ticket got a Welcome, a client
// got an undecodable snapshot or one it could not apply, a client got less than SERVED_SHARE of the snapshots of
// the steps it was present for or was not served to the end, or the server stepped slower than STEP_RATE_SHARE of 30 steps a second.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fmt/core.h"
#include "server/game.h"
#include "testclient/args.h"
#include "testclient/client.h"

namespace {

// Snapshots are lost on loopback only when a client's receive buffer overflows: that takes seconds in which the
// soak does not read, so any real shortfall is a fault of the server's sending.
inline constexpr double SERVED_SHARE = 0.97;
// The loop drops steps only when it wakes more than five steps late; losing 5 % of the steps of a minute takes
// three seconds of such stalls, which a shared machine does not cause but an overloaded server step does.
inline constexpr double STEP_RATE_SHARE = 0.95;
inline constexpr uint64_t LATE_TICKS = 30;  // how far a client's newest snapshot may lag the newest of all
inline constexpr int FLOOD_PER_ROUND = 200;  // junk datagrams per round of 1/30 s

struct Served {
  double share = 0;       // snapshots applied / snapshots of the steps from the first to the newest
  double step_rate = 0;   // steps per second the server ran while the client saw them
};

Served served(const testclient::Seen& s) {
  if (s.snapshots == 0) return {};
  const double steps = static_cast<double>(s.last_tick - s.first_tick);
  const double span_s = s.last_at_s - s.first_at_s;
  return Served{.share = static_cast<double>(s.snapshots) / (steps + 1),
                .step_rate = span_s > 0 ? steps / span_s : 0};
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = testclient::parse_args(std::vector<std::string>(argv + 1, argv + argc), "corvalisk-soak", 64, 60);
  if (!args) {
    std::fputs((args.error() + "\n").c_str(), stderr);
    return 2;
  }
  std::vector<testclient::Client> clients;
  for (uint64_t i = 0; i < args->clients; ++i) {
    auto c = testclient::Client::open(args->port);
    if (!c) return 1;
    if (!c->join({.team = static_cast<uint32_t>(i % 3), .name = fmt::format("Soak{}", i)})) {
      std::printf("client %llu: not admitted\n", static_cast<unsigned long long>(i));
      return 1;
    }
    c->spawn = server::SpawnRequest{.kit = static_cast<uint8_t>(i % 5)};  // they play, not watch
    clients.push_back(std::move(*c));
    for (auto& joined : clients) joined.poll();  // their snapshots must not pile up while the others join
  }
  auto flooder = testclient::Client::open(args->port);
  auto heavy = testclient::Client::open(args->port);
  if (!flooder || !heavy || !heavy->join({.name = "Heavy"})) return 1;
  std::mt19937_64 random(42);
  // The largest Client datagram: an acknowledgement and one action with as many input pairs as fit.
  server::ClientPacket big{.ack = 0};
  big.actions.push_back({.step = 0});
  for (;;) {
    big.actions[0].inputs.push_back({.index = random() % 80, .value = 1.0f});
    if (server::CLIENT_PACKET_OFFSET + server::client_packet_size(big) > server::MAX_DATAGRAM_BYTES) {
      big.actions[0].inputs.pop_back();
      break;
    }
  }
  // What the clients saw while joining is left out: the run starts with everyone present.
  for (auto& c : clients) {
    c.poll();
    c.seen = {};
  }
  heavy->poll();
  heavy->seen = {};
  const double start = base::monotonic_seconds();
  uint64_t flood_sent = 0, welcomes_to_flooder = 0, heavy_sent = 0, rounds = 0;
  while (base::monotonic_seconds() - start < static_cast<double>(args->seconds)) {
    for (size_t i = 0; i < clients.size(); ++i) {
      auto& c = clients[i];
      c.poll();
      // Forward, and a turn that changes on every tick, so that every snapshot carries the others' inputs.
      const uint64_t tick = c.latest ? c.latest->tick + 1 : 0;
      const float turn = static_cast<float>((tick + i) % 7) - 3.0f;
      c.send_inputs(tick, {{.index = 0, .value = 1.0f}, {.index = 5, .value = turn}});
    }
    heavy->poll();
    big.actions[0].step = heavy->latest ? heavy->latest->tick + 1 : 0;
    big.ack = heavy->latest ? heavy->latest->tick : 0;
    heavy_sent += heavy->socket.send_to(udp::client_datagram(heavy->ticket, big), heavy->server) ? 1 : 0;
    ++rounds;
    for (int i = 0; i < FLOOD_PER_ROUND; ++i, ++flood_sent) {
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
  clients.push_back(std::move(*heavy));
  int failures = 0;
  uint64_t bytes = 0;
  std::vector<double> rates;
  double least_share = 1;
  for (size_t i = 0; i < clients.size(); ++i) {
    auto& c = clients[i];
    c.poll();
    c.leave();
    if (i + 1 < clients.size()) bytes += c.seen.bytes;
    const Served s = served(c.seen);
    rates.push_back(s.step_rate);
    least_share = std::min(least_share, s.share);
    if (s.share < SERVED_SHARE || c.seen.undecodable != 0 || c.seen.without_baseline != 0) {
      std::printf("client %zu: %llu snapshots for %llu steps (%.1f %%), %llu undecodable, %llu without baseline\n",
                  i, static_cast<unsigned long long>(c.seen.snapshots),
                  static_cast<unsigned long long>(c.seen.last_tick - c.seen.first_tick + 1), s.share * 100,
                  static_cast<unsigned long long>(c.seen.undecodable),
                  static_cast<unsigned long long>(c.seen.without_baseline));
      ++failures;
    }
  }
  // A client dropped or forgotten on the way has a full share of a short window: its newest snapshot shows it.
  uint64_t newest = 0;
  for (const auto& c : clients) newest = std::max(newest, c.seen.last_tick);
  for (size_t i = 0; i < clients.size(); ++i) {
    if (clients[i].seen.last_tick + LATE_TICKS < newest) {
      std::printf("client %zu: served up to tick %llu of %llu only\n", i,
                  static_cast<unsigned long long>(clients[i].seen.last_tick), static_cast<unsigned long long>(newest));
      ++failures;
    }
  }
  std::sort(rates.begin(), rates.end());
  const double step_rate = rates.empty() ? 0 : rates[rates.size() / 2];
  const double wanted = 1.0 / server::STEP_S;
  std::printf("soak: %zu clients for %.0f s, %llu flood datagrams, %llu welcomes without a ticket; %.0f B per client "
              "per second; every client got at least %.1f %% of its snapshots; %.2f steps per second\n",
              clients.size() - 1, elapsed, static_cast<unsigned long long>(flood_sent),
              static_cast<unsigned long long>(welcomes_to_flooder),
              static_cast<double>(bytes) / elapsed / static_cast<double>(clients.size() - 1), least_share * 100,
              step_rate);
  if (welcomes_to_flooder != 0) std::printf("soak: a datagram without its ticket was welcomed\n");
  std::printf("soak: %llu of %llu maximum-size packets sent\n", static_cast<unsigned long long>(heavy_sent),
              static_cast<unsigned long long>(rounds));
  if (heavy_sent == 0) ++failures;
  if (step_rate < STEP_RATE_SHARE * wanted) {
    std::printf("soak: the step rate was not held: %.2f steps per second, %.1f %% short of %.0f\n", step_rate,
                (1 - step_rate / wanted) * 100, wanted);
    ++failures;
  }
  return failures == 0 && welcomes_to_flooder == 0 ? 0 : 1;
}
