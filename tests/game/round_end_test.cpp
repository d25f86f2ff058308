// Round end and restart: who wins by tickets or by a mode's rule, what the end clears, and the cycle of an end,
// the 10 s pause and a restart into a fresh round from the level's scripts.
#include "game/round_end.h"

#include <gtest/gtest.h>

#include <string>

#include "game/modes/conquest_tick.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "support/object_level.h"

namespace {

using sim::Side;

constexpr const char* SCRIPT =
    "ObjectTemplate.create PlayerControlObject Tank\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.create ControlPoint Hill\nObjectTemplate.setTeam 2\nObjectTemplate.radius 10\n"
    "Object.create Hill\nObject.absolutePosition 0/0/0\n"
    "game.setNumberOfTickets 1 10\ngame.setNumberOfTickets 2 10\n";

class RoundEnd : public ::testing::Test {
 protected:
  RoundEnd() : level_(SCRIPT), sim_(sim::Sim::create(level_.level(), 1.0 / 30)) { sim::start_round(sim_); }

  sim::testing::ObjectLevel level_;
  sim::Sim sim_;
};

TEST_F(RoundEnd, TheWinnerComesFromTicketsOrTheModesRule) {
  struct Case {
    const char* what;
    std::array<int32_t, 2> tickets;
    bool pinned;
    bool tickets_active;
    std::optional<Side> decided;  // a mode rule's winner recorded this tick
    bool ends;
    Side winner;
  };
  const Case cases[] = {
      {"both sides have tickets", {5, 5}, false, true, {}, false, Side::None},
      {"side 1 out", {0, 5}, false, true, {}, true, Side::Two},
      {"side 2 below zero", {5, -3}, false, true, {}, true, Side::One},
      {"both out in one tick: a draw", {0, 0}, false, true, {}, true, Side::None},
      {"pinned tickets are never out", {0, 0}, true, true, {}, false, Side::None},
      {"tickets not in use", {0, 0}, false, false, {}, false, Side::None},
      {"a mode's winner without tickets", {5, 5}, false, false, Side::One, true, Side::One},
      {"a mode's winner before tickets", {0, 5}, false, true, Side::One, true, Side::One},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::start_round(sim_);
    sim_.round_over = sim::RoundOver::Running;
    sim::ConquestState& q = *sim_.conquest;
    q.tickets_left = c.tickets;
    if (c.pinned) q.pinned_tickets = c.tickets;
    q.tickets_active = c.tickets_active;
    if (c.decided) {
      q.round_over = true;
      q.winner = *c.decided;
    }
    const uint32_t played = sim_.rounds_played;
    EXPECT_EQ(sim::decide_round(sim_), c.ends);
    EXPECT_EQ(sim_.round_over, c.ends ? sim::RoundOver::Over : sim::RoundOver::Running);
    EXPECT_EQ(sim_.rounds_played, played + (c.ends ? 1 : 0));
    if (c.ends) {
      EXPECT_TRUE(sim_.conquest->round_over);
      EXPECT_EQ(sim_.conquest->winner, c.winner);
      EXPECT_EQ(sim_.restart_in, 10.0f);
    }
  }
}

TEST_F(RoundEnd, EndPauseTenSecondsAndRestartFresh) {
  const sim::ObjectRow tank = sim_.control_objects.push_back(sim::ControlObject{.template_name = "Tank"});
  const sim::PlayerRow p = sim_.players.push_back(
      sim::Player{.soldier = tank, .spawn_point = 3, .team = Side::One, .respawn_in = 4, .kills = 2, .score = 9,
                  .in_play = true});
  sim_.start_delay = 2;
  sim_.waves.length = 33;
  sim_.waves.open = 7;
  sim_.time = 100;

  // Side 2 loses its point to a unit of side 1, then side 1 runs out of tickets.
  for (uint64_t t = 1; t <= 200; ++t) {
    conquest::tick(*sim_.conquest, t, 1.0f / 30, std::vector<conquest::Unit>{{Side::One, {0, 0, 0}}});
  }
  ASSERT_FALSE(sim_.conquest->events.empty());
  sim_.conquest->tickets_left[0] = 0;
  ASSERT_TRUE(sim::decide_round(sim_));
  EXPECT_FALSE(sim::decide_round(sim_));  // ended once, counted once
  EXPECT_EQ(sim_.rounds_played, 1u);
  EXPECT_EQ(sim_.conquest->winner, Side::Two);
  EXPECT_TRUE(sim_.control_objects[tank].removed);
  EXPECT_FALSE(sim_.players[p].in_play);
  EXPECT_EQ(sim_.players[p].respawn_in, 0.0f);
  EXPECT_FALSE(sim_.players[p].spawn_point);
  EXPECT_FALSE(sim_.players[p].soldier);     // nobody keeps a removed soldier through the pause
  EXPECT_EQ(sim_.players[p].score, 9);       // kept until the restart

  int ticks = 0;
  while (!sim::count_down_restart(sim_, 1.0f / 30)) {
    ASSERT_LT(++ticks, 400);
    sim_.time += 1.0 / 30;
  }
  ++ticks;
  EXPECT_GE(ticks, 300);
  EXPECT_LE(ticks, 301);

  // A fresh round: the scripts' state again, nothing of the old one.
  EXPECT_EQ(sim_.round_over, sim::RoundOver::Running);
  EXPECT_FALSE(sim_.conquest->round_over);
  EXPECT_TRUE(sim_.conquest->events.empty());
  EXPECT_EQ(sim_.conquest->tickets_left, (std::array<int32_t, 2>{20, 20}));
  EXPECT_EQ(sim_.conquest->control_points.at(0).owner, Side::Two);
  EXPECT_EQ(sim_.players[p].score, 0);
  EXPECT_EQ(sim_.players[p].kills, 0u);
  EXPECT_EQ(sim_.rounds_played, 1u);
  EXPECT_DOUBLE_EQ(sim_.round_started_at, sim_.time);
  EXPECT_EQ(sim_.start_countdown, 2.0f);
  EXPECT_FALSE(sim_.round_running);
  EXPECT_EQ(sim_.waves.open, 0.0f);
  EXPECT_EQ(sim_.waves.length, 33.0f);
  EXPECT_TRUE(sim_.controllers.empty());
  // Once restarted, the pause does not run again.
  EXPECT_FALSE(sim::count_down_restart(sim_, 100));
}

}  // namespace

// Soldiers of both sides spawn with their side's kit, which the object factory places as an object the soldier
// carries; tickets at 0 end the round on the first tick that runs its rules.
constexpr const char* KIT_ROUND =
    "ObjectTemplate.create BFSoldier GermanSoldier\nObjectTemplate.hasArmor 1\n"
    "ObjectTemplate.hitPoints 100\nObjectTemplate.maxHitPoints 100\n"
    "ObjectTemplate.create BFSoldier USSoldier\nObjectTemplate.hasArmor 1\n"
    "ObjectTemplate.hitPoints 100\nObjectTemplate.maxHitPoints 100\n"
    "ObjectTemplate.create Kit Rifleman\n"
    "ObjectTemplate.create SpawnPoint AxisPoint\nObjectTemplate.setGroup 1\n"
    "ObjectTemplate.create SpawnPoint AlliedPoint\nObjectTemplate.setGroup 2\n"
    "Object.create AxisPoint\nObject.absolutePosition 10/0/10\n"
    "Object.create AlliedPoint\nObject.absolutePosition 90/0/90\n"
    "SpawnPointManager.group 1\nSpawnPointManager.groupTeam 1\n"
    "SpawnPointManager.group 2\nSpawnPointManager.groupTeam 2\n"
    "game.setKit 1 0 Rifleman\ngame.setKit 2 0 Rifleman\n"
    "game.setNumberOfTickets 1 10\ngame.setNumberOfTickets 2 10\n";

TEST(RoundRestart, ARestartEmptiesThePlacedObjectsOfTheRoundBefore) {
  sim::testing::ObjectLevel level(KIT_ROUND);
  sim::Sim sim = sim::Sim::create(level.level(), 1.0 / 30);
  sim::start_round(sim);
  sim.round_running = true;
  const sim::PlayerRow one = players::join(sim, Side::One);
  const sim::PlayerRow two = players::join(sim, Side::Two);
  for (int t = 0; t < 30 && !(sim.players[one].in_play && sim.players[two].in_play); ++t) sim::tick(sim);
  ASSERT_TRUE(sim.players[one].in_play && sim.players[two].in_play);
  ASSERT_EQ(sim.placed_objects.size(), 2u);  // one kit each

  sim.conquest->tickets_left[0] = 0;
  sim::tick(sim);
  ASSERT_EQ(sim.round_over, sim::RoundOver::Over);
  int ticks = 0;
  while (sim.round_over == sim::RoundOver::Over) {
    sim::tick(sim);
    ASSERT_LT(++ticks, 400);
  }
  // The tick that restarted: the new round has placed nothing yet, and nothing of the old one is left.
  EXPECT_EQ(sim.placed_objects.size(), 0u);
}
