// The endpoint on 127.0.0.1 with test clients in the same thread: the ticket handshake, a repeated Hello answered
// identically, refusals, Leave, the silence drop on a clock the test moves, snapshots on every step within the
// byte budget, and chat lines reaching the snapshots of those they are for. The test drives the drain and the
// step itself, so nothing waits on real time but the sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "game/entry/entry.h"
#include "game_fixture.h"
#include "gamemaker/demo_vehicles.h"
#include "server/endpoint.h"
#include "sim/create/object_factory.h"
#include "testclient/client.h"

namespace {

// Fixture that gives each test a fresh game with 8 bots and its own endpoint. A test sends from a
// client, calls drain() so the endpoint reads the socket, then reads the reply from the client.
// Nothing is answered until drain() runs.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    game = server::testing::demo_game(8);
    // Port 0 lets the system pick a free port, and client() asks the socket which one it got, so
    // programs running side by side don't collide.
    auto made = udp::UdpServer::create("127.0.0.1", 0, "demo_mod", "Demo_Island", "conquest");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
    // endpoint.
    ASSERT_TRUE(made) << made.error();
    endpoint = std::make_unique<udp::UdpServer>(std::move(*made));
    // The endpoint reads the time through the fixture, so adding to `now` ages its peers without
    // any waiting.
    endpoint->clock.now = [this] { return now; };
    endpoint->welcome_lines = {"first", "second"};
  }
  testclient::Client client() {
    auto c = testclient::Client::open(endpoint->socket.local_port());
    EXPECT_TRUE(c);
    return std::move(*c);
  }
  // Lets the datagrams in flight arrive, then drains once.
  void drain() {
    base::sleep_seconds(0.002);
    udp::receive(*endpoint, *game);
  }
  // One round trip: send, drain once, then wait up to half a second. An empty result means the
  // endpoint stayed silent.
  std::optional<std::vector<uint8_t>> ask(testclient::Client& c, const std::vector<uint8_t>& datagram) {
    c.send(datagram);
    drain();
    return c.wait(0.5);
  }
  // Seconds on the endpoint's clock. Tests only add to it.
  double now = 1000.0;
  std::unique_ptr<server::ServerGame> game;
  std::unique_ptr<udp::UdpServer> endpoint;
};

// Four Hellos from one socket: no ticket, a wrong ticket, the right one, then a repeat. Only the
// third may add a player.
TEST_F(Loopback, TicketHandshakeAndARepeatedHelloAnsweredIdentically) {
  auto c = client();
  const server::HelloPacket hello{.team = 7, .kit = 99, .name = "Ann"};
  auto first = ask(c, udp::hello_datagram(hello));
  ASSERT_TRUE(first);
  // The type byte and eight bytes of ticket.
  ASSERT_EQ(first->size(), 9u);
  EXPECT_EQ((*first)[0], 6);
  const server::Ticket ticket = *udp::read_ticket(std::span(*first).subspan(1));
  // The ticket can be worked out again from the endpoint and the client's address, so the endpoint
  // needs no peer entry until the ticket comes back.
  EXPECT_EQ(ticket, udp::ticket(*endpoint, testclient::loopback(c.socket.local_port())));
  EXPECT_TRUE(endpoint->peers.empty());

  server::HelloPacket wrong = hello;
  wrong.token = ticket ^ 2;  // someone else's ticket is answered with the right one, never admitted
  EXPECT_EQ(ask(c, udp::hello_datagram(wrong)), first);
  EXPECT_TRUE(endpoint->peers.empty());

  server::HelloPacket right = hello;
  right.token = ticket;
  auto welcome = ask(c, udp::hello_datagram(right));
  ASSERT_TRUE(welcome);
  auto read = udp::read_welcome(std::span(*welcome).subspan(1));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->mod, "demo_mod");
  EXPECT_EQ(read->lines, (std::vector<std::string>{"first", "second"}));
  // Counted after the join, so the comparison below shows that the repeated Hello adds nobody.
  const auto players = game->sim.players.size();
  const sim::Player& p = game->sim.players[sim::PlayerRow(read->player)];
  EXPECT_EQ(p.name, "Ann");
  EXPECT_EQ(p.team, base::Side::Two);  // team 7 joins side 2
  // kits[1] is the list of side 2, the side Ann was put on. With 5 kits the request for 99 becomes
  // 4; with none it becomes 0, and the test for zero keeps `kits - 1` from wrapping.
  const size_t kits = game->sim.conquest ? game->sim.conquest->kits[1].size() : 0;
  EXPECT_EQ(p.kit, kits == 0 ? 0u : kits - 1);  // kit 99 clamped like a spawn request's

  // A client that lost its Welcome sends Hello again. The changed name shows that the repeat gets
  // the first Welcome byte for byte and isn't treated as a new join.
  right.name = "Someone else";
  EXPECT_EQ(ask(c, udp::hello_datagram(right)), welcome);
  EXPECT_EQ(game->sim.players.size(), players);
  EXPECT_EQ(endpoint->peers.size(), 1u);
}

TEST_F(Loopback, WrongProtocolAndFullServerAreRefused) {
  auto a = client(), b = client();
  auto refused = ask(a, udp::hello_datagram({.protocol = 4}));
  // A refusal is type byte 7 and a reason: 1 for the wrong protocol, 2 further down for a full
  // server.
  EXPECT_EQ(refused, (std::vector<uint8_t>{7, 1}));
  auto bad_magic = ask(a, udp::hello_datagram({.magic = 1}));
  // A wrong magic gets no answer at all, not even a refusal.
  EXPECT_FALSE(bad_magic);

  endpoint->max_clients = 1;
  // Plays the whole handshake and returns the reply to the second Hello, which is either a Welcome
  // (type 2) or a refusal.
  auto join = [&](testclient::Client& c) {
    c.send(udp::hello_datagram({}));
    drain();
    auto t = c.wait(0.5);
    EXPECT_TRUE(t);
    c.ticket = *udp::read_ticket(std::span(*t).subspan(1));
    return ask(c, udp::hello_datagram({.token = c.ticket}));
  };
  EXPECT_EQ((*join(a))[0], 2);
  // The limit is applied at admission: b still receives a ticket inside join() and is refused only
  // when it presents it.
  EXPECT_EQ(join(b), (std::vector<uint8_t>{7, 2}));
  // Leaving must free both the endpoint's peer and the game's slot, or b couldn't take the only
  // place.
  a.leave();
  drain();
  EXPECT_TRUE(endpoint->peers.empty());
  EXPECT_TRUE(game->clients[0].free);
  EXPECT_EQ((*join(b))[0], 2);
}

TEST_F(Loopback, DatagramsWithoutTheTicketChangeNothingAndSilenceDrops) {
  auto c = client();
  c.send(udp::hello_datagram({.name = "Cy"}));
  drain();
  auto t = c.wait(0.5);
  ASSERT_TRUE(t);
  c.ticket = *udp::read_ticket(std::span(*t).subspan(1));
  ASSERT_TRUE(ask(c, udp::hello_datagram({.token = c.ticket, .name = "Cy"})));
  ASSERT_EQ(endpoint->peers.size(), 1u);

  now += 9.5;
  c.send(udp::client_datagram(c.ticket + 2, {}));  // a wrong ticket refreshes nothing
  // Seven bytes after the type byte, one short of a ticket.
  c.send(std::vector<uint8_t>{3, 1, 2, 3, 4, 5, 6, 7});
  // A Leave with another ticket must not remove the peer; the next check reads that peer's entry.
  c.send(udp::leave_datagram(c.ticket ^ 4));
  drain();
  EXPECT_EQ(endpoint->peers.begin()->second.last_heard_s, 1000.0);
  c.send(udp::client_datagram(c.ticket, {}));
  drain();
  EXPECT_EQ(endpoint->peers.begin()->second.last_heard_s, 1009.5);

  // Silence counts from the last accepted datagram, at 1009.5. At 1019.4 the peer is still kept,
  // and at 1019.5, ten seconds on, it is dropped. No datagram arrives in between, so draining an
  // empty socket has to make this check too.
  now += 9.9;
  drain();
  EXPECT_EQ(endpoint->peers.size(), 1u);
  now += 0.1;
  drain();
  EXPECT_TRUE(endpoint->peers.empty());
  EXPECT_TRUE(game->clients[0].free);
  // The slot becomes free, but the player's row stays in the table, marked as vacated.
  EXPECT_TRUE(game->sim.players[sim::PlayerRow(game->clients[0].player)].vacated);
}

TEST_F(Loopback, ASnapshotEveryStepWithinThePacketBudget) {
  // A tight budget makes the clients catch up over many snapshots instead of receiving the world
  // in one.
  game->packet_bytes = 300;
  game->sim.start_countdown = 0;
  game->sim.round_running = true;
  std::vector<testclient::Client> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(client());
    auto& c = clients.back();
    c.send(udp::hello_datagram({}));
    drain();
    auto t = c.wait(0.5);
    ASSERT_TRUE(t);
    c.ticket = *udp::read_ticket(std::span(*t).subspan(1));
    ASSERT_TRUE(ask(c, udp::hello_datagram({.token = c.ticket, .team = static_cast<uint32_t>(i)})));
  }
  const int steps = 90;
  for (int s = 0; s < steps; ++s) {
    for (auto& c : clients) {
      c.poll();
      // The inputs are meant for the next tick, the one send_snapshots plays after the drain.
      c.send_inputs(game->sim.tick + 1, {{.index = 0, .value = 1.0f}});
    }
    drain();
    udp::send_snapshots(*endpoint, *game);
  }
  base::sleep_seconds(0.01);
  for (auto& c : clients) {
    c.poll();
    // Equality, not a minimum: one snapshot for each step, with none lost, doubled or sent before
    // the loop.
    EXPECT_EQ(c.seen.snapshots, static_cast<uint64_t>(steps));
    EXPECT_EQ(c.seen.undecodable + c.seen.without_baseline, 0u);
    EXPECT_LE(c.seen.largest_bytes, 1u + 300u);  // the type byte and the payload
    ASSERT_TRUE(c.latest);
    EXPECT_EQ(c.latest->tick, game->sim.tick);
    // Catching up ends: the client's world holds every object and player of the server's.
    EXPECT_EQ(c.latest->objects.size(), game->sim.control_objects.size());
    EXPECT_EQ(c.latest->players.size(), game->sim.players.size());
  }
}

TEST_F(Loopback, ARiderSeesHisVehiclesEngineStateAndPartAnglesChange) {
  game->sim.start_countdown = 0;
  game->sim.round_running = true;
  auto c = client();
  c.send(udp::hello_datagram({}));
  drain();
  auto t = c.wait(0.5);
  ASSERT_TRUE(t);
  c.ticket = *udp::read_ticket(std::span(*t).subspan(1));
  ASSERT_TRUE(ask(c, udp::hello_datagram({.token = c.ticket, .team = 1})));
  ASSERT_EQ(endpoint->peers.size(), 1u);
  c.spawn = server::SpawnRequest{};
  // From the peer to its slot in the game, and from there to the row in the player table.
  const sim::PlayerRow player(game->clients[endpoint->peers.begin()->second.slot].player);
  auto step = [&](std::vector<server::InputValue> inputs) {
    c.poll();
    c.send_inputs(game->sim.tick + 1, inputs);
    drain();
    udp::send_snapshots(*endpoint, *game);
  };
  // At most 300 steps, ten seconds of play, for the soldier to spawn. The assertion after the loop
  // tells a spawn from running out of steps.
  for (int i = 0; i < 300 && !game->sim.players[player].in_play; ++i) step({});
  ASSERT_TRUE(game->sim.players[player].in_play);
  const sim::ObjectRow soldier = *game->sim.players[player].soldier;
  const sim::Vec3 at = game->sim.control_objects[soldier].mover.body.position;
  const auto made = create::create_object(game->sim, gamemaker::DEMO_PLANE, at + sim::Vec3{0, 150, 0}, sim::IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<sim::ObjectRow>(*made));
  const sim::ObjectRow plane = std::get<sim::ObjectRow>(*made);
  entry::enter_seat(game->sim, soldier, plane, 0);

  // The plane's state as the client last decoded it, or nothing if the plane isn't among the
  // client's own objects. The short sleep lets the latest snapshot arrive first.
  auto plane_state = [&]() -> std::optional<replica::OwnObjectState> {
    base::sleep_seconds(0.005);
    c.poll();
    for (const auto& [row, state] : c.own) {
      if (row == plane.value) return state;
    }
    return std::nullopt;
  };
  // One step after he takes the seat, so that a snapshot with him in the plane exists to compare
  // against.
  step({});
  const auto first = plane_state();
  ASSERT_TRUE(first) << "the vehicle he sits in is one of his own objects";
  ASSERT_EQ(first->engines.size(), 2u);  // the plain engine and the propeller, in part order
  for (int i = 0; i < 30; ++i) step({{.index = 3, .value = 1.0f}});  // the throttle held for a second
  const auto last = plane_state();
  ASSERT_TRUE(last);
  ASSERT_EQ(last->engines.size(), 2u);
  EXPECT_TRUE(last->engines[1].running);
  EXPECT_GT(last->engines[1].output, first->engines[1].output);
  EXPECT_NE(last->part_angles, first->part_angles);
}

// Chat travels as the clients send it: Bo's line for his side reaches his side's snapshots only, Ann's line for
// everybody reaches all three.
TEST_F(Loopback, ATeamLineReachesOnlyItsSidesSnapshotsAndALineForAllReachesEveryone) {
  struct Joined {
    const char* name;
    uint32_t team;
  };
  const Joined joining[] = {{"Ann", 1}, {"Bo", 2}, {"Cy", 2}};
  std::vector<testclient::Client> clients;
  for (const Joined& j : joining) {
    clients.push_back(client());
    auto& c = clients.back();
    c.send(udp::hello_datagram({.name = j.name}));
    drain();
    auto t = c.wait(0.5);
    ASSERT_TRUE(t);
    c.ticket = *udp::read_ticket(std::span(*t).subspan(1));
    ASSERT_TRUE(ask(c, udp::hello_datagram({.token = c.ticket, .team = j.team, .name = j.name})));
  }
  // Bound only after the last push_back, because a growing vector moves its elements and would
  // leave these references dangling.
  testclient::Client &ann = clients[0], &bo = clients[1], &cy = clients[2];
  const auto step = [&] {
    for (auto& c : clients) {
      c.poll();
      c.send_inputs(game->sim.tick + 1, {});
    }
    drain();
    udp::send_snapshots(*endpoint, *game);
  };
  for (int s = 0; s < 5; ++s) step();
  // The flag says whether the line is for everybody: false keeps it to Bo's side.
  bo.say("hold the bridge", false);
  ann.say("gg", true);
  for (int s = 0; s < 30; ++s) step();
  base::sleep_seconds(0.01);
  // Sorted, so the order of arrival doesn't matter; '(' sorts before 'A'. Comparing whole lists
  // also shows that a line arrives once, although thirty steps of snapshots follow it.
  const auto texts = [](testclient::Client& c) {
    c.poll();
    std::vector<std::string> out;
    for (const replica::ChatLine& line : c.chat) out.push_back(line.text);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(texts(ann), (std::vector<std::string>{"Ann: gg"}));
  EXPECT_EQ(texts(bo), (std::vector<std::string>{"(Bo) hold the bridge", "Ann: gg"}));
  EXPECT_EQ(texts(cy), (std::vector<std::string>{"(Bo) hold the bridge", "Ann: gg"}));
}

}  // namespace

namespace {

// The last argument replaces the random source. Its error has to come back from create with the
// prefix that names the ticket keys.
TEST(Endpoint, AFailingRandomSourceStopsTheStartInsteadOfAFixedKey) {
  auto failing = [](std::span<uint8_t>) -> base::IoResult<void> { return base::invalid_data("no entropy"); };
  auto made = udp::UdpServer::create("127.0.0.1", 0, "m", "l", "conquest", failing);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), "ticket keys: no entropy");
  auto a = udp::UdpServer::create("127.0.0.1", 0, "m", "l", "conquest");
  auto b = udp::UdpServer::create("127.0.0.1", 0, "m", "l", "conquest");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->ticket_keys, b->ticket_keys);  // drawn anew for every run
  EXPECT_NE(a->ticket_keys, (std::array<uint64_t, 2>{}));
}

}  // namespace
