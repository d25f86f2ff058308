// corvalisk-testclient <port> [--clients N] [--seconds S]: N clients join the server on 127.0.0.1, spawn, and for
// S seconds walk their soldiers forward, turning, crouching, jumping and firing on the way, while they acknowledge
// snapshots; then they leave and print what each saw, how far its soldier moved ("moved N m") and how many shots
// it fired. Exit code 1 when one was not admitted or saw no snapshot.
// With "--watch S" one client joins, holds its player out of play, sends no inputs and watches the snapshots for
// S seconds, then prints last "watch: N soldiers seen, M moved over 20 m, K deaths, P point captures, tickets A/B".
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fmt/core.h"
#include "testclient/args.h"
#include "testclient/client.h"
#include "testclient/walker.h"
#include "testclient/watch.h"

namespace {

int watch(uint16_t port, uint64_t seconds) {
  auto c = testclient::Client::open(port);
  if (!c) {
    std::fputs(("socket: " + c.error().text() + "\n").c_str(), stderr);
    return 1;
  }
  // The server may still be loading its level: the watcher asks again for up to 30 s.
  bool admitted = false;
  for (int i = 0; i < 15 && !admitted; ++i) admitted = c->join(server::HelloPacket{.name = "Watcher"}).has_value();
  if (!admitted) {
    std::printf("watcher: not admitted\n");
    return 1;
  }
  c->acknowledge(true);
  testclient::Watch w;
  std::optional<uint64_t> tallied;
  const double until = base::monotonic_seconds() + static_cast<double>(seconds);
  while (base::monotonic_seconds() < until) {
    c->poll();
    if (c->latest && c->latest->tick != tallied) {
      testclient::watch_snapshot(w, *c->latest);
      tallied = c->latest->tick;
    }
    c->acknowledge(true);
    base::sleep_seconds(1.0 / 30.0);
  }
  c->leave();
  std::printf("%s\n", testclient::watch_line(w).c_str());
  return c->seen.snapshots == 0 ? 1 : 0;
}

}  // namespace


int main(int argc, char** argv) {
  const auto args =
      testclient::parse_args(std::vector<std::string>(argv + 1, argv + argc), "corvalisk-testclient", 4, 3);
  if (!args) {
    std::fputs((args.error() + "\n").c_str(), stderr);
    return 2;
  }
  if (args->watch_s) return watch(args->port, *args->watch_s);
  const uint16_t port = args->port;
  const uint64_t count = args->clients;
  const uint64_t seconds = args->seconds;
  std::vector<testclient::Client> clients;
  std::vector<testclient::Walker> walkers;
  int failures = 0;
  for (uint64_t i = 0; i < count; ++i) {
    auto c = testclient::Client::open(port);
    if (!c) {
      std::fputs(("socket: " + c.error().text() + "\n").c_str(), stderr);
      return 1;
    }
    auto welcome = c->join(server::HelloPacket{.team = static_cast<uint32_t>(i % 3), .kit = static_cast<uint32_t>(i),
                                               .name = fmt::format("Tester{}", i)});
    if (!welcome) {
      std::printf("client %llu: not admitted\n", static_cast<unsigned long long>(i));
      ++failures;
      continue;
    }
    std::printf("client %llu: welcome to %s %s (%s) as player %u\n", static_cast<unsigned long long>(i),
                welcome->mod.c_str(), welcome->level.c_str(), welcome->mode.c_str(), welcome->player);
    c->spawn = server::SpawnRequest{.kit = static_cast<uint8_t>(i % 3)};
    clients.push_back(std::move(*c));
    walkers.emplace_back(welcome->player);
  }
  const double until = base::monotonic_seconds() + static_cast<double>(seconds);
  while (base::monotonic_seconds() < until) {
    for (size_t i = 0; i < clients.size(); ++i) {
      auto& c = clients[i];
      c.poll();
      const uint64_t tick = c.latest ? c.latest->tick + 1 : 0;
      c.send_inputs(tick, walkers[i].inputs(c.latest));
    }
    base::sleep_seconds(1.0 / 30.0);
  }
  for (size_t i = 0; i < clients.size(); ++i) {
    auto& c = clients[i];
    c.poll();
    c.leave();
    const auto& s = c.seen;
    const size_t objects = c.latest ? c.latest->objects.size() : 0;
    const size_t players = c.latest ? c.latest->players.size() : 0;
    std::printf("client %zu: %llu snapshots, %llu B (largest %zu B), up to tick %llu: %zu objects, %zu players; "
                "%llu undecodable, %llu without baseline\n",
                i, static_cast<unsigned long long>(s.snapshots), static_cast<unsigned long long>(s.bytes),
                s.largest_bytes, static_cast<unsigned long long>(c.latest ? c.latest->tick : 0), objects, players,
                static_cast<unsigned long long>(s.undecodable), static_cast<unsigned long long>(s.without_baseline));
    std::printf("client %zu: moved %.1f m, fired %llu shots%s\n", i, walkers[i].moved_m(),
                static_cast<unsigned long long>(walkers[i].shots()),
                walkers[i].seen_alive() ? "" : " (its soldier was never seen in play)");
    if (s.snapshots == 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
