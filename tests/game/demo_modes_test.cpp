// The game modes on the demo game, loaded end to end: the conquest set-up with its kits, area values, spawn
// groups and carried spawn points, a village taken by a unit and the bleed it starts, the flags of capture the
// flag, and objective mode's objectives with the defender's pinned tickets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/modes/conquest_tick.h"
#include "game/modes/objective_setup.h"
#include "game/round_end.h"
#include "game/round_start.h"
#include "gamemaker/demo_match.h"
#include "gamemaker/level_modes.h"
#include "gamemaker/scripts_writer.h"
#include "sim/level.h"
#include "support/demo_game_suite.h"

namespace {

using sim::Side;

using DemoModes = sim::testing::DemoGameSuite;

TEST_F(DemoModes, ConquestSetsUpTakesTheVillageAndBleeds) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  sim::start_round(sim);
  ASSERT_TRUE(sim.conquest);
  sim::ConquestState& c = *sim.conquest;
  ASSERT_EQ(c.control_points.size(), 4u);  // the bases, the village and the island
  const sim::ControlPointState& village = c.control_points[2];
  EXPECT_EQ(village.area_value_team1, 50u);
  EXPECT_EQ(village.area_value_team2, 80u);
  EXPECT_EQ(village.radius, 20.0f);
  EXPECT_EQ(village.owner, Side::None);
  EXPECT_EQ(c.control_points[0].area_value_team1, 60u);
  EXPECT_EQ(c.control_points[1].spawn_group_id, gamemaker::DEMO_GROUP_BASE2);

  ASSERT_EQ(c.kits[0].size(), 5u);
  EXPECT_EQ(c.kits[0][1], "GermanMedic");
  EXPECT_EQ(c.kits[0][3], "GermanEngineer");  // from the level's kit script run by the conquest script
  EXPECT_EQ(c.kits[0][4], "Trial_Kit");       // and the range's
  ASSERT_EQ(c.kits[1].size(), 5u);
  EXPECT_EQ(c.kits[1][0], "USAssault");
  EXPECT_EQ(c.kits[1][1], "USMedic");
  EXPECT_EQ(c.kits[1][2], "USScout");  // set by a quoted name
  EXPECT_EQ(c.kits[1][3], "USEngineer");  // side 2's engineer, also from the level's kit scripts
  EXPECT_EQ(c.kits[1][4], "USRifleman");
  EXPECT_EQ(c.team_skins[1], "USArmy");
  EXPECT_EQ(c.ticket_loss_at_end_per_min, 120.0f);
  EXPECT_EQ(sim.waves.length, 15.0f);

  EXPECT_EQ(c.spawn_groups.at(gamemaker::DEMO_GROUP_BASE1).team, Side::One);
  EXPECT_EQ(c.spawn_groups.at(gamemaker::DEMO_GROUP_BASE1).spawn_points.size(), 1u);
  EXPECT_EQ(c.spawn_groups.at(gamemaker::DEMO_GROUP_BASE2).team, Side::Two);
  const sim::SpawnGroup& village_group = c.spawn_groups.at(gamemaker::DEMO_GROUP_VILLAGE);
  EXPECT_EQ(village_group.team, Side::Unassigned);
  EXPECT_EQ(village_group.spawn_point_count, 2u);  // one placed without a position
  ASSERT_EQ(village_group.spawn_points.size(), 1u);
  EXPECT_EQ(village_group.spawn_points[0].min_spawn_height, 1.5f);
  // Each depot compound carries a spawn point in its yard.
  ASSERT_TRUE(c.spawn_groups.contains(gamemaker::DEMO_GROUP_DEPOT));
  EXPECT_EQ(c.spawn_groups.at(gamemaker::DEMO_GROUP_DEPOT).spawn_points.size(), 2u);

  // A side 1 unit in the village takes it after its 10 s; the village's group turns to side 1.
  const std::vector<conquest::Unit> units{{Side::One, village.position}};
  uint64_t tick = 0;
  while (c.events.empty()) {
    conquest::tick(c, ++tick, 1.0f / 30, units);
    ASSERT_LT(tick, 400u);
  }
  EXPECT_EQ(c.control_points[2].owner, Side::One);
  EXPECT_EQ(c.spawn_groups.at(gamemaker::DEMO_GROUP_VILLAGE).team, Side::One);
  // Side 1 now holds its base's 60 and the village's 50: side 2 loses a ticket every 60 / (2 × 30) = 1 s (the
  // match's bleed), while side 2's 60 takes nothing from side 1.
  static_assert(gamemaker::DEMO_TICKET_LOSS_PER_MIN == 30);
  const std::array<int32_t, 2> before = c.tickets_left;
  for (int i = 0; i < 30 * 20; ++i) conquest::tick(c, ++tick, 1.0f / 30, units);
  EXPECT_EQ(c.tickets_left[0], before[0]);
  EXPECT_NEAR(c.tickets_left[1], before[1] - 20, 1);
}

TEST_F(DemoModes, CaptureTheFlagHasAFlagPerSide) {
  auto level = load("ctf");
  ASSERT_TRUE(level);
  sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  sim::start_round(sim);
  ASSERT_TRUE(sim.ctf);
  // The two old bases name no flag template and give no flag.
  ASSERT_EQ(sim.ctf->flags.size(), 2u);
  EXPECT_EQ(sim.ctf->flags[0].team, Side::One);
  EXPECT_EQ(sim.ctf->flags[0].position, (sim::Vec3{320, 42.5f, 300}));
  EXPECT_EQ(sim.ctf->flags[1].team, Side::Two);
  EXPECT_EQ(sim.ctf->flags[1].flag_offset, (sim::Vec3{}));  // a location of two parts
  EXPECT_FALSE(sim.conquest->tickets_active);
}

TEST_F(DemoModes, ObjectiveModeRunsToTheDefendersTimer) {
  auto level = load("objectivemode");
  ASSERT_TRUE(level);
  sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  sim::start_round(sim);
  ASSERT_TRUE(sim.objective);
  const sim::ObjectiveState& o = *sim.objective;
  ASSERT_EQ(o.objectives.size(), 3u);
  EXPECT_EQ(o.objectives[0].template_name, "Demo_Island_Radar");
  EXPECT_EQ(o.objectives[0].delay, 2.0f);
  EXPECT_EQ(o.objectives[1].team, Side::Two);
  EXPECT_EQ(o.defender, Side::Two);
  EXPECT_EQ(sim.conquest->tickets_left[1], 100);
  EXPECT_TRUE(sim.conquest->pinned_tickets);
  // The radar station stands: the attackers' share is what its hit points say.
  EXPECT_TRUE(objective::find_target(sim, "radar_station"));
  EXPECT_EQ(objective::team_share(sim, Side::One), objective::progress(sim, 0));

  // Ten minutes later the defenders' timer ends the round for them, then the pause and a fresh round.
  for (int i = 0; i < 30 * 601 && !sim.conquest->round_over; ++i) {
    sim.tick += 1;
    objective::tick(sim, 1.0f / 30);
  }
  ASSERT_TRUE(sim.conquest->round_over);
  EXPECT_EQ(sim.conquest->winner, Side::Two);
  ASSERT_TRUE(sim::decide_round(sim));
  int ticks = 0;
  while (!sim::count_down_restart(sim, 1.0f / 30)) ASSERT_LT(++ticks, 400);
  EXPECT_FALSE(sim.conquest->round_over);
  EXPECT_FALSE(sim.objective->objectives[1].done);
  EXPECT_EQ(std::get<sim::TimerObjective>(sim.objective->objectives[1].kind).elapsed, 0.0f);
}

}  // namespace
