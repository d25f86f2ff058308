// The server part's values and rules around the snapshots: the view distance the level's scripts set, the
// snapshot interval of "--snapshots-per-second", and the priority that holds a far moving object back until it
// has gathered enough and then offers it again.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "replica/encoding.h"
#include "server/game.h"

namespace {

using con::Property;

TEST(ViewDistance, TheLastSetViewDistanceCountsAndAnythingElseIs800) {
  const Property other{.name = "game.setactivecombatarea", .values = {"0", "0", "2048", "2048"}};
  struct Case {
    const char* what;
    std::vector<Property> commands;
    float want;
  } cases[] = {
      {"none", {other}, 800.0f},
      {"one", {{.name = "game.setviewdistance", .values = {"600"}}, other}, 600.0f},
      {"case ignored", {{.name = "GAME.SetViewDistance", .values = {"450.5"}}}, 450.5f},
      {"the last counts", {{.name = "game.setviewdistance", .values = {"600"}},
                           {.name = "game.setviewdistance", .values = {"300", "9"}}}, 300.0f},
      {"600 then a word", {{.name = "game.setviewdistance", .values = {"600"}},
                           {.name = "game.setviewdistance", .values = {"far"}}}, 800.0f},
      {"600 then none", {{.name = "game.setviewdistance", .values = {"600"}},
                         {.name = "game.setviewdistance", .values = {}}}, 800.0f},
      {"not trimmed", {{.name = "game.setviewdistance", .values = {" 600"}}}, 800.0f},
      {"another object's", {{.name = "renderer.setviewdistance", .values = {"600"}}}, 800.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(server::view_distance(c.commands), c.want) << c.what;
}

TEST(ViewDistance, TheDemoLevelsScriptsSetItTwiceAndTheLaterCounts) {
  EXPECT_EQ(server::view_distance(server::testing::demo_level().registry.settings), 650.0f);
}

TEST(SnapshotInterval, ThirtyFifteenAndTenPerSecondAreEveryOneTwoAndThreeSteps) {
  for (uint64_t interval : {1u, 2u, 3u}) {
    auto game = server::testing::demo_game(2);
    game->snapshot_interval = interval;
    const auto row = game->sim.players.push_back(sim::Player{.name = "Eve", .team = base::Side::One});
    const size_t slot = server::add_client(*game, row.value);
    std::vector<uint64_t> sent_on;
    for (int i = 0; i < 12; ++i) {
      const auto payloads = server::step(*game);
      if (payloads.empty()) continue;
      ASSERT_EQ(payloads.size(), 1u);
      EXPECT_EQ(payloads[0].first, slot);
      auto delta = replica::decode(payloads[0].second);
      ASSERT_TRUE(delta);
      EXPECT_EQ(delta->tick, game->sim.tick);
      sent_on.push_back(game->sim.tick);
    }
    ASSERT_EQ(sent_on.size(), 12 / interval) << interval;
    for (uint64_t tick : sent_on) EXPECT_EQ(tick % interval, 0u) << interval;
  }
}

// A bot's soldier stands for the client's own row (no bot controller moves it); another bot's soldier is carried
// far out of sight on every step, so it changes in every snapshot. With the client acknowledging each one, the far
// object gains 0.05 per snapshot: once sent, it is held back on the next 19 and offered again on the 20th.
TEST(SnapshotPriority, AFarMovingObjectIsHeldBackNineteenSnapshotsAndOfferedOnTheTwentieth) {
  auto game = server::testing::demo_game(4);
  game->sim.start_countdown = 0;
  game->sim.round_running = true;
  game->view_distance_m = 100.0f;  // the reach is 120 m
  std::vector<uint32_t> soldiers;
  for (int i = 0; i < 300 && soldiers.size() < 2; ++i) {
    server::step(*game);
    soldiers.clear();
    for (uint64_t row = 0; row < game->sim.players.size(); ++row) {
      const auto& p = game->sim.players[sim::PlayerRow(row)];
      if (p.soldier) soldiers.push_back(static_cast<uint32_t>(p.soldier->value));
    }
  }
  ASSERT_GE(soldiers.size(), 2u);
  uint64_t own_player = 0;
  for (; own_player < game->sim.players.size(); ++own_player) {
    const auto& p = game->sim.players[sim::PlayerRow(own_player)];
    if (p.soldier && p.soldier->value == soldiers[0]) break;
  }
  const size_t slot = server::add_client(*game, own_player);
  const sim::ObjectRow far(soldiers[1]);

  std::vector<char> seen;  // per snapshot: 's' sent, 'd' deferred, '-' neither
  for (int i = 0; i < 120; ++i) {
    const auto eye = game->sim.control_objects[sim::ObjectRow(soldiers[0])].mover.body.position;
    auto& o = game->sim.control_objects[far];
    o.mover.body.position = {eye.x + 400.0f + 0.5f * static_cast<float>(i), eye.y, eye.z};
    const auto payloads = server::step(*game);
    ASSERT_EQ(payloads.size(), 1u);
    auto delta = replica::decode(payloads[0].second);
    ASSERT_TRUE(delta);
    game->clients[slot].ack = delta->tick;
    const bool sent = std::any_of(delta->objects.begin(), delta->objects.end(),
                                  [&](const replica::ObjectDelta& d) { return d.row == far.value; });
    const bool deferred = std::find(delta->deferred_objects.begin(), delta->deferred_objects.end(),
                                    static_cast<uint32_t>(far.value)) != delta->deferred_objects.end();
    EXPECT_FALSE(sent && deferred);
    if (!delta->catching_up) seen.push_back(sent ? 's' : deferred ? 'd' : '-');
  }
  const std::string pattern(seen.begin(), seen.end());
  const size_t first = pattern.find('s');
  ASSERT_NE(first, std::string::npos) << pattern;
  const std::string cycle = "s" + std::string(19, 'd');
  ASSERT_GE(pattern.size(), first + 3 * cycle.size()) << pattern;
  EXPECT_EQ(pattern.substr(first, 3 * cycle.size()), cycle + cycle + cycle) << pattern;
}


// Client that has caught up (every snapshot acknowledged) and a step's `sim` changes; returns the next payload.
replica::ReplicaDelta acknowledged_snapshot(server::ServerGame& game, size_t slot) {
  const auto payloads = server::step(game);
  EXPECT_EQ(payloads.size(), 1u);
  auto delta = replica::decode(payloads.at(0).second);
  EXPECT_TRUE(delta);
  game.clients[slot].ack = delta->tick;
  return *delta;
}

// A placed object that disappears costs the client one row number in `placed_gone`: rows near 2000 take a few
// bytes each, so ten of them fit easily in the room of a client that has caught up.
TEST(SnapshotBudget, PlacedGoneRowsAreChargedTheirRowNumberOnly) {
  auto game = server::testing::demo_game(0);
  const auto row = game->sim.players.push_back(sim::Player{.name = "Eve", .team = base::Side::One});
  const size_t slot = server::add_client(*game, row.value);
  std::vector<sim::PlacedRow> crates;
  for (int i = 0; i < 2000; ++i) {
    crates.push_back(game->sim.placed_objects.push_back(
        sim::PlacedObject{.name = "crate", .kind = "simpleobject", .gone = i < 1990}));
  }
  bool caught_up = false;
  for (int i = 0; i < 60 && !caught_up; ++i) caught_up = !acknowledged_snapshot(*game, slot).catching_up;
  ASSERT_TRUE(caught_up);
  for (const auto& crate : crates) game->sim.placed_objects[crate].gone = true;
  const replica::ReplicaDelta delta = acknowledged_snapshot(*game, slot);
  std::vector<uint32_t> want;
  for (uint32_t r = static_cast<uint32_t>(crates[1990].value); r <= crates.back().value; ++r) want.push_back(r);
  EXPECT_EQ(delta.placed_gone, want);
  EXPECT_LE(replica::placed_gone_size(static_cast<uint32_t>(crates.back().value)), 5u);
}

// Hundreds of players: a client joins a crowded game and catches up while the players' entries do not all fit,
// so the snapshot lists the rows it left out. That list costs its packed size, and no payload may go over the
// budget for it, whether the client acknowledges every snapshot or none.
TEST(SnapshotBudget, ManyPlayersNeverPushASnapshotOverItsBudget) {
  struct Case {
    size_t bots;
    size_t packet_bytes;
  } cases[] = {{250, 300}, {900, 1400}};
  for (const Case& c : cases) {
    auto game = server::testing::demo_game(c.bots);
    game->packet_bytes = c.packet_bytes;
    const auto eve = game->sim.players.push_back(sim::Player{.name = "Eve", .team = base::Side::One});
    const size_t acknowledging = server::add_client(*game, eve.value);
    const auto bob = game->sim.players.push_back(sim::Player{.name = "Bob", .team = base::Side::Two});
    server::add_client(*game, bob.value);  // never acknowledges
    size_t largest = 0, with_deferred_players = 0;
    for (int i = 0; i < 40; ++i) {
      for (const auto& [slot, payload] : server::step(*game)) {
        largest = std::max(largest, payload.size());
        auto delta = replica::decode(payload);
        ASSERT_TRUE(delta) << delta.error().text();
        if (!delta->deferred_players.empty()) ++with_deferred_players;
        if (slot == acknowledging) game->clients[slot].ack = delta->tick;
      }
    }
    EXPECT_GT(with_deferred_players, 0u) << c.bots;
    EXPECT_LE(largest, c.packet_bytes) << c.bots << " players";
  }
}

// The rotation matrix of a unit quaternion (x, y, z, w), row by row.
std::array<float, 9> matrix_of(const std::array<int32_t, 4>& q) {
  const float x = static_cast<float>(q[0]) / 32767.0f, y = static_cast<float>(q[1]) / 32767.0f;
  const float z = static_cast<float>(q[2]) / 32767.0f, w = static_cast<float>(q[3]) / 32767.0f;
  return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
          2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
          2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
}

// A client's own soldier, spawned facing 45 degrees from the base's spawn point: its exact orientation comes row
// by row, the same rotation as the quaternion of its object item (the first snapshot sends it whole), so both
// agree on where the soldier faces; read column by column the soldier would face -45 degrees.
TEST(SnapshotOwnObjects, TheOwnOrientationTravelsRowByRowAsTheQuaternionBesideIt) {
  auto game = server::testing::demo_game(8);
  game->sim.start_countdown = 0;
  std::optional<uint64_t> turned;  // a bot whose soldier does not face along an axis
  for (int i = 0; i < 300 && !turned; ++i) {
    server::step(*game);
    for (uint64_t row = 0; row < game->sim.players.size() && !turned; ++row) {
      const auto& p = game->sim.players[sim::PlayerRow(row)];
      if (!p.soldier) continue;
      const auto& m = game->sim.control_objects[*p.soldier].mover.body.orientation;
      if (std::fabs(m[2] - m[6]) > 0.5f) turned = row;  // column storage: m[2] is (2, 0), m[6] is (0, 2)
    }
  }
  ASSERT_TRUE(turned);
  const uint32_t soldier = static_cast<uint32_t>(game->sim.players[sim::PlayerRow(*turned)].soldier->value);
  server::add_client(*game, *turned);
  const auto payloads = server::step(*game);
  ASSERT_EQ(payloads.size(), 1u);
  auto delta = replica::decode(payloads[0].second);
  ASSERT_TRUE(delta) << delta.error().text();
  ASSERT_EQ(delta->own_objects.size(), 1u);
  ASSERT_EQ(delta->own_objects[0].first, soldier);
  const auto item = std::find_if(delta->objects.begin(), delta->objects.end(),
                                 [&](const replica::ObjectDelta& d) { return d.row == soldier; });
  ASSERT_NE(item, delta->objects.end());
  ASSERT_TRUE(item->rotation);
  const std::array<float, 9> from_quaternion = matrix_of(*item->rotation);
  const std::array<float, 9>& sent = delta->own_objects[0].second.orientation;
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(sent[i], from_quaternion[i], 1e-3f) << "value " << i;
}

}  // namespace
