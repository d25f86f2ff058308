// Filing a client's packet: inputs filtered to one pair per index and capped ahead, acknowledgements only raised,
// radio and chat in sequence, names made unique.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "server/game.h"
#include "game_fixture.h"

namespace {

using server::InputValue;

// Most cases here send encoded packet bodies through client_packet and then look at what the game
// holds, so decoding is part of the path; the input filter and the naming are called directly. The
// fixture builds a new game for each test, with one client for the player Bob and the clock at
// tick 500. Within a test the sends build on each other: later expectations depend on the sequence
// numbers, the stored ticks and the time that earlier ones left behind.
std::vector<uint8_t> body(const server::ClientPacket& p) { return server::encode_client_packet(p); }

TEST(FilterInputs, KeepsOnePairPerIndexWhateverTheClientSends) {
  std::vector<InputValue> flood;
  // Each index comes round about 71 times. Index 3 is last seen at i = 71 * 70 + 3 = 4973, the
  // value expected for it below.
  for (int i = 0; i < 5000; ++i) flood.push_back({.index = static_cast<uint64_t>(i % 70), .value = float(i)});
  // Sent after the finite pairs, so it would win as the last one if it were not removed first.
  flood.push_back({.index = 3, .value = std::numeric_limits<float>::quiet_NaN()});
  flood.push_back({.index = 4, .value = 25000.0f});
  flood.push_back({.index = 5, .value = -1e30f});
  const auto kept = server::filter_inputs(flood);
  ASSERT_EQ(kept.size(), 64u);  // indices 0 to 63; 64 to 69 dropped
  EXPECT_EQ(kept[0].index, 0u);
  EXPECT_EQ(kept[3].value, 4973.0f);   // the NaN was removed, the last finite pair wins
  // Finite values out of range are kept but clamped to 10000 either way.
  EXPECT_EQ(kept[4].value, 10000.0f);
  EXPECT_EQ(kept[5].value, -10000.0f);
}

class ClientPackets : public ::testing::Test {
 protected:
  void SetUp() override {
    game = server::testing::demo_game(0);
    const auto row = game->sim.players.push_back(sim::Player{.name = "Bob", .team = base::Side::One});
    slot = server::add_client(*game, row.value);
    // The step numbers in the tests are relative to this tick: 681 is 181 ahead, the furthest one
    // accepted.
    game->sim.tick = 500;
  }
  std::unique_ptr<server::ServerGame> game;
  size_t slot = 0;
};

TEST_F(ClientPackets, InputsByTickWithTheLeadAndTheCountCapped) {
  auto send = [&](uint64_t step, float v) {
    server::client_packet(*game, slot, body({.actions = {{.step = step, .inputs = {{.index = 1, .value = v}}}}}));
  };
  send(500, 1);
  EXPECT_EQ(game->clients[slot].inputs_step, 500u);
  send(499, 2);  // older than what is held
  EXPECT_EQ(game->clients[slot].inputs[0].value, 1.0f);
  send(681, 3);
  send(682, 4);  // beyond the lead
  send(600, 5);
  send(600, 6);  // replaces
  // A reference to the live map, so the later checks see what the later sends did.
  const auto& ahead = game->clients[slot].future_inputs;
  EXPECT_EQ(ahead.size(), 2u);
  EXPECT_EQ(ahead.at(600)[0].value, 6.0f);
  // Steps 600 and 681 are already held. Adding 501 to 599 and 601 to 679 gives 2 + 99 + 79 = 180
  // entries, so 680 finds the map full. Step 600 still took the value 7, because the map held only
  // 101 entries when its turn came.
  for (uint64_t s = 501; s <= 681; ++s) send(s, 7);
  EXPECT_EQ(ahead.size(), 180u);
  send(600, 8);  // full: even a tick already stored is not replaced
  EXPECT_EQ(ahead.at(600)[0].value, 7.0f);
}

TEST_F(ClientPackets, AckOnlyRisesRadioAndChatFollowTheirSequence) {
  server::client_packet(*game, slot, body({.ack = 120}));
  server::client_packet(*game, slot, body({.ack = 100}));
  EXPECT_EQ(game->clients[slot].ack, 120u);

  game->clients[slot].radio_seq = 7;
  game->clients[slot].radio = {{1, 1}, {1, 2}};
  // Number 10 leaves a gap after 8, and the 9 that follows it is still filed, at the back.
  server::client_packet(*game, slot, body({.radio = {{.seq = 8}, {.seq = 10}, {.seq = 9, .menu = 2, .item = 3}}}));
  ASSERT_EQ(game->clients[slot].radio.size(), 3u);
  EXPECT_EQ(game->clients[slot].radio.back(), (std::pair<uint8_t, uint8_t>{2, 3}));

  game->sim.time = 10.0;
  server::client_packet(*game, slot, body({.chat = {{.seq = 0, .to_all = true, .text = "  hi\x01 there "},
                                                   {.seq = 1, .to_all = true, .text = "too soon"},
                                                   {.seq = 5, .text = "out of order"}}}));
  // The line sent too soon used up its number though it was not logged, while 5 is not the next
  // number and changes nothing.
  EXPECT_EQ(game->clients[slot].chat_seq, 2u);
  ASSERT_EQ(game->chat_log.size(), 1u);
  EXPECT_EQ(game->chat_log[0].text, "Bob: hi there");
  // The line is stamped with the tick after the current one, 500 + 1.
  EXPECT_EQ(game->chat_log[0].tick, 501u);
  game->sim.time = 11.0;
  server::client_packet(*game, slot, body({.chat = {{.seq = 2, .text = "team"}}}));
  EXPECT_EQ(game->chat_log.back().text, "(Bob) team");
  EXPECT_EQ(game->chat_log.back().team, 1u);
}

TEST_F(ClientPackets, SpawnRequestsKeepToTheSidesKitsAndTheConquestsGroups) {
  ASSERT_TRUE(game->sim.conquest);
  auto& conquest = *game->sim.conquest;
  // Five kits make 4 the highest index, which is what a request for kit 9 ends up as.
  conquest.kits[0].assign(5, std::string("kit"));
  conquest.spawn_groups.clear();
  conquest.spawn_groups[3] = sim::SpawnGroup{};
  conquest.spawn_groups[-1] = sim::SpawnGroup{};  // a level may number a group below 0
  const uint64_t minus_one = ~uint64_t{0};
  struct Case {
    const char* what;
    server::SpawnRequest spawn;
    uint64_t kit;
    std::optional<uint64_t> group;
  } cases[] = {
      {"kit clamped to the side's", {.spawn_group = 3, .kit = 9}, 4, 3},
      {"a kit the side has", {.kit = 2}, 2, std::nullopt},
      {"a group the conquest lacks clears the choice", {.spawn_group = 4, .kit = 1}, 1, std::nullopt},
      {"group -1 in two's complement", {.spawn_group = minus_one, .kit = 0}, 0, minus_one},
      {"group 2^63 is no group", {.spawn_group = uint64_t{1} << 63, .kit = 0}, 0, std::nullopt},
  };
  const sim::PlayerRow row(game->clients[slot].player);
  for (const Case& c : cases) {
    // Set again before each case, so an empty result shows that the choice was cleared and not
    // that it was never made.
    game->sim.players[row].spawn_point = 3;
    server::client_packet(*game, slot, body({.spawn = c.spawn}));
    EXPECT_EQ(game->sim.players[row].kit, c.kit) << c.what;
    EXPECT_EQ(game->sim.players[row].spawn_point, c.group) << c.what;
  }
  // This ends the life of the object that conquest refers to, so the reference must not be used
  // from here on.
  game->sim.conquest.reset();
  server::client_packet(*game, slot, body({.spawn = server::SpawnRequest{.spawn_group = 3, .kit = 2}}));
  EXPECT_EQ(game->sim.players[row].kit, 0u) << "no conquest state";
  EXPECT_EQ(game->sim.players[row].spawn_point, std::nullopt) << "no conquest state";
}

TEST_F(ClientPackets, NamesAreCleanedAndMadeUnique) {
  struct Case { const char* asked; const char* got; };
  const Case cases[] = {{"  Bob\t ", "Bob2"}, {"bob", "bob2"}, {"\x01\x02  ", "Player"},
                        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"}};
  // Names clash without regard to case, but the asked spelling is kept. The 40 letters are cut to
  // 31. The second case can still get bob2, because the Bob2 before it has left.
  for (const Case& c : cases) {
    const auto row = game->sim.players.push_back(sim::Player{});
    const size_t s = server::add_client(*game, row.value);
    server::unique_name(*game, s, c.asked);
    EXPECT_EQ(game->sim.players[row].name, c.got) << c.asked;
    server::remove_player(*game, s);  // a departed name blocks nobody
  }
}

}  // namespace
