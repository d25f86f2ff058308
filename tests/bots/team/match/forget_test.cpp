// The side forgets a player whose row was vacated or changed sides: his squad places (a squad he led goes to its
// first member), orders, kit, claims, calls and pilot entries.
#include <gtest/gtest.h>

#include <vector>

#include "bots/team/forget.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace {

using sim::PlayerRow;
using sim::Side;

// Fills one side's Team by hand with records that name players by row number, retires three of the
// players, and calls forget_vacated once. The checks then go through each kind of record for what
// was dropped, trimmed or kept. Rows 0 and 3 are the ones that stay on the side.
TEST(ForgetPlayers, AVacatedRowLeavesNoTraceInTheSidesRecords) {
  sim::Sim sim = sim::Sim::create(bot_demo::level(), 1.0 / 30);
  sim::start_round(sim);
  std::vector<PlayerRow> rows;
  // The records below use the literal ids 0 to 4, so these five must be the first players added;
  // the other side's player then gets 5.
  for (int i = 0; i < 5; ++i) rows.push_back(players::add_player(sim, Side::One, true));
  const PlayerRow other = players::add_player(sim, Side::Two, true);
  bots::Team t = team::new_team(bots::fixed_team_switches());
  t.squads = {bots::Squad{.leader = 1, .members = {2, 3}}, bots::Squad{.leader = 4, .members = {}}};
  t.squads[0].rides.push_back(squad::Ride{.riders = {{2, 1}, {3, 2}}, .vehicle = 40, .driver = 1});
  for (uint64_t p = 0; p < 5; ++p) {
    t.kits[p] = 0;
    t.orders[p] = bots::Orders{};
  }
  // Player 5 is still in the game but on side two, so his kit entry here stands for one left by a
  // player who changed sides.
  t.kits[other.value] = 0;
  t.claims.push_back(bots::Claim{.requester = 9, .medic = 2, .until = 50});
  t.calls.push_back(bots::Call{.responders = {{2, 1}}, .vehicle = 41, .until = 50});
  t.calls.push_back(bots::Call{.responders = {{2, 1}, {3, 2}}, .vehicle = 42, .until = 50});
  t.pilots[60] = team::Claim{.id = 2, .time = 50};
  t.passengers[40] = {2, 3};
  // Leader 1 and his first member 2 are both gone before the one call, so the squad must pass over
  // 2 and go to 3.
  players::retire(sim, rows[2]);
  players::retire(sim, rows[4]);
  players::retire(sim, rows[1]);
  const sim::BotView view{.player = rows[0], .team = Side::One, .sim = &sim};
  team::forget_vacated(t, view);
  ASSERT_EQ(t.squads.size(), 1u) << "4's squad had nobody else";
  EXPECT_EQ(t.squads[0].leader, 3u) << "1's squad went to its first member left";
  EXPECT_TRUE(t.squads[0].members.empty());
  EXPECT_EQ(t.squads[0].rides[0].riders, (std::vector<std::pair<uint64_t, uint64_t>>{{3, 2}}));
  for (uint64_t gone : {1u, 2u, 4u, 5u}) {
    EXPECT_FALSE(t.kits.contains(gone)) << gone;
    EXPECT_FALSE(t.orders.contains(gone)) << gone;
  }
  EXPECT_TRUE(t.kits.contains(0));
  EXPECT_TRUE(t.kits.contains(3));
  EXPECT_TRUE(t.claims.empty());
  // The call for vehicle 41 had 2 as its only responder and goes; the one for 42 still has 3.
  ASSERT_EQ(t.calls.size(), 1u);
  EXPECT_EQ(t.calls[0].vehicle, 42u);
  EXPECT_TRUE(t.pilots.empty());
  EXPECT_EQ(t.passengers.at(40), (std::vector<uint64_t>{3}));
}

}  // namespace
