// The conquest set-up from small scripts: control points and their area values, the ticket, kit and skin
// commands, spawn groups from the spawn point manager, placed spawn points and the spawn points other objects
// carry (turned with the object), and the reset that gives held points their spawn groups and spawners.
#include "game/modes/conquest_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/script_registry.h"

namespace {

using sim::Side;
using sim::testing::registry_from;

// The state comes back with the points' owners already applied to their spawn groups: the last
// set-up test reads group 1 as side 1's before it calls conquest::reset itself.
sim::ConquestState setup(std::string_view script) { return conquest::setup(registry_from(script)); }

// Compares with a tolerance because a turn by 90 degrees goes through a rounded sine and cosine:
// the cosine comes out as a tiny number instead of 0, so exact equality would fail on correct
// results.
void expect_near(sim::Vec3 got, sim::Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4);
  EXPECT_NEAR(got.y, want.y, 1e-4);
  EXPECT_NEAR(got.z, want.z, 1e-4);
}

// Only side 1 gets a ticket line, so side 2's count stays 0, and the tickets are active although
// no control point exists.
TEST(ConquestSetup, ALevelWithoutPointsStillTracksTickets) {
  const sim::ConquestState c = setup("game.setNumberOfTickets 1 150\n");
  EXPECT_TRUE(c.control_points.empty());
  EXPECT_TRUE(c.tickets_active);
  EXPECT_EQ(c.tickets_left, (std::array<int32_t, 2>{300, 0}));  // the default scale doubles the scripts' count
  EXPECT_TRUE(std::isinf(c.ticket_countdown[0]));               // no loss rate: no bleed
}

TEST(ConquestSetup, CommandsSetKitsSkinsTicketsAndRates) {
  // The command names vary in case on purpose, and good lines stand among bad ones: a refused line
  // must leave its own value at the default without stopping the lines after it.
  const sim::ConquestState c = setup(
      "Game.setKit 2 3 \"US_Medic\"\n"
      "game.setkit 1 0 GermanAssault\n"
      "game.setKit 1 16 TooFar\n"
      "game.setKit 3 0 NoSide\n"
      "game.setTeamSkin 2 US_Skin\n"
      "game.assaultTeam 257\n"
      "game.timeToNextWave 12.5\n"
      "GAME.setTicketLostPerMin 2 +20\n"
      "game.setTicketLostPerMin 1 x\n"
      "game.setTicketLostAtEndPerMin 100\n"
      "game.setNumberOfTickets 2 abc\n");
  // Arrays by side start at index 0, so kits[1] is side 2. Setting kit 3 first makes the list four
  // long, with entries 0 to 2 present but empty; code that walks the list has to expect such gaps.
  ASSERT_EQ(c.kits[1].size(), 4u);
  EXPECT_FALSE(c.kits[1][0] || c.kits[1][1] || c.kits[1][2]);
  EXPECT_EQ(c.kits[1][3], "US_Medic");
  // One entry means that index 16 was dropped; had it been taken, the list would have grown to 17.
  // The line for side 3 leaves no trace in either list.
  ASSERT_EQ(c.kits[0].size(), 1u);
  EXPECT_EQ(c.kits[0][0], "GermanAssault");
  EXPECT_EQ(c.team_skins[1], "US_Skin");
  EXPECT_FALSE(c.team_skins[0]);
  EXPECT_EQ(c.assault_team, Side::One);  // the low 8 bits of 257
  EXPECT_EQ(c.time_to_next_wave, 12.5f);
  // Side 1's "x" is no number and leaves its rate at 0, while side 2's "+20" is read with its
  // sign.
  EXPECT_EQ(c.ticket_loss_per_min, (std::array<float, 2>{0, 20}));
  EXPECT_EQ(c.ticket_loss_at_end_per_min, 100.0f);
  EXPECT_EQ(c.tickets[1], 0u);
  EXPECT_FLOAT_EQ(c.ticket_countdown[1], 1.5f);  // 60 / (2 × 20)
}

TEST(ConquestSetup, NumbersAreReadInTheScriptsNotationOnly) {
  // A C library reader would take "0x10" as 16 and "nan(7)" as not-a-number; scripts know neither form.
  struct Case {
    const char* line;
    // None means that the line set nothing. The loss rates have no such state, so a refused rate
    // shows as 0.
    std::optional<float> wave;
    std::array<float, 2> loss;
  };
  // The accepted rows mark the other edge of the notation: an exponent, a leading plus and a point
  // without digits after it are all valid, so a stricter reader would fail here too.
  const Case cases[] = {
      {"game.timeToNextWave 0x10\n", std::nullopt, {0, 0}},
      {"game.timeToNextWave 1e1\n", 10.0f, {0, 0}},
      {"game.setTicketLostPerMin 2 nan(7)\n", std::nullopt, {0, 0}},
      {"game.setTicketLostPerMin 1 0x1p4\n", std::nullopt, {0, 0}},
      {"game.setTicketLostPerMin 1 +16.\n", std::nullopt, {16, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const sim::ConquestState s = setup(c.line);
    EXPECT_EQ(s.time_to_next_wave, c.wave);
    EXPECT_EQ(s.ticket_loss_per_min, c.loss);
  }
}

TEST(ConquestSetup, AreaValuesFollowTheOrderOfTheirLines) {
  struct Case {
    const char* lines;
    uint32_t team1;
    uint32_t team2;
  };
  // The plain area value writes both sides and a team's line writes one, so the later line wins:
  // 50 then 80 for team 2 gives 50 and 80, but 80 then 50 for both gives 50 and 50. A negative
  // value is passed over, so +7 stands after -3. 4294967296 is one more than a uint32_t holds and
  // ends as 0.
  const Case cases[] = {
      {"ObjectTemplate.areaValue 50\nObjectTemplate.areaValueTeam2 80\n", 50, 80},
      {"ObjectTemplate.areaValueTeam2 80\nObjectTemplate.setAreaValue 50\n", 50, 50},
      {"ObjectTemplate.areaValueTeam1 +7\nObjectTemplate.areaValueTeam1 -3\n", 7, 0},
      {"ObjectTemplate.areaValueTeam1 4294967296\n", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // The case's lines must come between the template's creation and the object's, so that they
    // apply to Hill. The position is needed as well, since an object without three coordinates
    // makes no control point.
    const sim::ConquestState s = setup(std::string("ObjectTemplate.create ControlPoint Hill\n") + c.lines +
                                       "Object.create Hill\nObject.absolutePosition 1/2/3\n");
    ASSERT_EQ(s.control_points.size(), 1u);
    EXPECT_EQ(s.control_points[0].area_value_team1, c.team1);
    EXPECT_EQ(s.control_points[0].area_value_team2, c.team2);
  }
}

TEST(ConquestSetup, ControlPointsReadTheirTemplateAndNeedThreeCoordinates) {
  const sim::ConquestState c = setup(
      "ObjectTemplate.create controlpoint Hill\n"
      "ObjectTemplate.setTeam 2\nObjectTemplate.radius 25\nObjectTemplate.timeToGetControl 8\n"
      "ObjectTemplate.onlyTakeableByTeam 1\nObjectTemplate.minNrToTakeControl 3\n"
      "ObjectTemplate.spawnGroupId 4\nObjectTemplate.secondSpawnGroupId x\nObjectTemplate.objectSpawnerId 9\n"
      "ObjectTemplate.loseControlWhenEnemyClose 0\nObjectTemplate.unableToChangeTeam\n"
      "ObjectTemplate.create SimpleObject Rock\n"
      "Object.create Hill\nObject.absolutePosition 10/20\n"
      "Object.create Rock\nObject.absolutePosition 1/1/1\n"
      "Object.create Hill\nObject.absolutePosition 5/6/7\n");
  // Three objects are placed but one point results: the first Hill has only two coordinates and
  // Rock's template is no control point. The position 5/6/7 below shows that the second Hill is
  // the one kept.
  ASSERT_EQ(c.control_points.size(), 1u);
  const sim::ControlPointState& p = c.control_points[0];
  EXPECT_EQ(p.name, "Hill");
  EXPECT_EQ(p.position, (sim::Vec3{5, 6, 7}));
  EXPECT_EQ(p.team, Side::Two);
  EXPECT_EQ(p.owner, Side::Two);
  EXPECT_EQ(p.radius, 25.0f);
  // The timers start full: 8 s from the template's line for taking, and the default of 5 s for
  // losing, which the script leaves alone.
  EXPECT_EQ(p.get_timer, 8.0f);
  EXPECT_EQ(p.lose_timer, 5.0f);
  EXPECT_EQ(p.only_takeable_by_team, Side::One);
  EXPECT_EQ(p.min_nr_to_take_control, 3);
  EXPECT_EQ(p.spawn_group_id, 4);
  // An unreadable id stays unset; it must not turn into 0, which could name a group.
  EXPECT_FALSE(p.second_spawn_group_id);
  EXPECT_EQ(p.object_spawner_id, 9);
  EXPECT_FALSE(p.lose_control_when_enemy_close);
  EXPECT_TRUE(p.unable_to_change_team);  // a flag without a value is set
  EXPECT_TRUE(p.active);
  EXPECT_EQ(p.state, sim::PointState::Held);
}

TEST(ConquestSetup, SpawnGroupsComeFromCommandsAndPlacedSpawnPoints) {
  const sim::ConquestState c = setup(
      "spawnPointManager.groupTeam 1\n"  // no current group yet: nothing
      "SpawnPointManager.group 3\nspawnpointmanager.groupTeam 2\n"
      "spawnpointmanager.groupEnableToChangeTeam 0\nspawnpointmanager.onlyForAI 1\n"
      "spawnpointmanager.group x\nspawnpointmanager.onlyForHuman 1\n"  // no current group again
      "ObjectTemplate.create SpawnPoint Sp_A\nObjectTemplate.setGroup 3\nObjectTemplate.setMinSpawnHeight 4\n"
      "ObjectTemplate.setEnterOnSpawn 1\n"
      "ObjectTemplate.create SpawnPoint Sp_B\nObjectTemplate.setGroup seven\nObjectTemplate.group 7\n"
      "ObjectTemplate.create SPAWNPOINT Sp_C\nObjectTemplate.group 5\nObjectTemplate.setSpawnAsParatroper 0\n"
      "Object.create Sp_A\nObject.absolutePosition 1/2/3\nObject.rotation 90/0/0\n"
      "Object.create Sp_B\nObject.absolutePosition 1/2/3\n"
      "Object.create Sp_C\n");
  // Group 3 comes from the manager's commands and group 5 from Sp_C's template alone.
  ASSERT_EQ(c.spawn_groups.size(), 2u);
  const sim::SpawnGroup& g3 = c.spawn_groups.at(3);
  EXPECT_EQ(g3.team, Side::Two);
  EXPECT_FALSE(g3.enable_to_change_team);
  EXPECT_TRUE(g3.only_for_ai);
  // The unreadable "group x" clears the current group, so the onlyForHuman line after it has
  // nothing to act on. If group 3 had stayed current, this flag would be set.
  EXPECT_FALSE(g3.only_for_human);
  ASSERT_EQ(g3.spawn_points.size(), 1u);
  EXPECT_EQ(g3.spawn_points[0].position, (sim::Vec3{1, 2, 3}));
  EXPECT_EQ(g3.spawn_points[0].rotation, (sim::Vec3{90, 0, 0}));
  EXPECT_EQ(g3.spawn_points[0].min_spawn_height, 4.0f);
  EXPECT_TRUE(g3.spawn_points[0].enter_on_spawn);
  // A point without a position is counted but has no spawn point; an unreadable "setgroup" is not looked past.
  const sim::SpawnGroup& g5 = c.spawn_groups.at(5);
  // No command gave this group a side, and Unassigned is what a group made by a spawn point starts
  // with.
  EXPECT_EQ(g5.team, Side::Unassigned);
  EXPECT_EQ(g5.spawn_point_count, 1u);
  EXPECT_TRUE(g5.spawn_points.empty());
  EXPECT_FALSE(c.spawn_groups.contains(7));
}

TEST(ConquestSetup, ChildSpawnPointsTurnWithTheObjectThatCarriesThem) {
  // A bunker turned 90 degrees about the vertical carries a spawn point 10 m ahead (+z) and 2 m up; its world
  // position lies 10 m along +x, the rotated z axis. A vehicle's spawn points are not read here.
  const sim::ConquestState c = setup(
      "ObjectTemplate.create Bundle Bunker\nObjectTemplate.addTemplate Bunker_Sp\n"
      "ObjectTemplate.setPosition 0/2/10\n"
      "ObjectTemplate.create SpawnPoint Bunker_Sp\nObjectTemplate.setGroup 2\n"
      "ObjectTemplate.create PlayerControlObject Truck\nObjectTemplate.addTemplate Bunker_Sp\n"
      "Object.create Bunker\nObject.absolutePosition 100/0/100\nObject.rotation 90/0/0\n"
      "Object.create Bunker\n"
      "Object.create Truck\nObject.absolutePosition 0/0/0\n");
  ASSERT_TRUE(c.spawn_groups.contains(2));
  const sim::SpawnGroup& g = c.spawn_groups.at(2);
  ASSERT_EQ(g.spawn_points.size(), 1u);
  // The second Bunker has no position, and its spawn point is not even counted, unlike a spawn
  // point placed directly without one, which raises the count in the test above.
  EXPECT_EQ(g.spawn_point_count, 1u);
  // The offset 0/2/10 turns to 10/2/0 and is added to the bunker's 100/0/100.
  expect_near(g.spawn_points[0].position, {110, 2, 100});
  EXPECT_EQ(g.spawn_points[0].rotation, (sim::Vec3{90, 0, 0}));
}

TEST(ConquestSetup, TheResetGivesHeldPointsTheirGroupsAndSpawners) {
  sim::ConquestState c = setup(
      "ObjectTemplate.create ControlPoint Axis\nObjectTemplate.team 1\nObjectTemplate.spawnGroupId 1\n"
      "ObjectTemplate.secondSpawnGroupId 2\nObjectTemplate.objectSpawnerId 11\n"
      "ObjectTemplate.create ControlPoint Allies\nObjectTemplate.team 2\nObjectTemplate.spawnGroupId 3\n"
      "ObjectTemplate.secondSpawnGroupId 4\n"
      "ObjectTemplate.create ControlPoint Neutral\nObjectTemplate.spawnGroupId 5\nObjectTemplate.objectSpawnerId 12\n"
      "spawnpointmanager.group 1\nspawnpointmanager.group 2\nspawnpointmanager.group 3\n"
      "spawnpointmanager.group 4\nspawnpointmanager.groupEnableToChangeTeam 0\nspawnpointmanager.group 5\n"
      "Object.create Axis\nObject.absolutePosition 0/0/0\n"
      "Object.create Allies\nObject.absolutePosition 0/0/0\n"
      "Object.create Neutral\nObject.absolutePosition 0/0/0\n");
  // Groups 1 and 2 both belong to the point of side 1, yet only the first changes: a side takes
  // the group meant for it, not both.
  EXPECT_EQ(c.spawn_groups.at(1).team, Side::One);         // owner 1 takes the first group
  EXPECT_EQ(c.spawn_groups.at(2).team, Side::Unassigned);
  EXPECT_EQ(c.spawn_groups.at(3).team, Side::Unassigned);  // owner 2 takes the second group...
  EXPECT_EQ(c.spawn_groups.at(4).team, Side::Unassigned);  // ...unless it may not change side
  EXPECT_EQ(c.spawn_groups.at(5).team, Side::Unassigned);
  // A point without an owner starts lost and closed, while an owned one starts held and active.
  EXPECT_EQ(c.control_points[2].state, sim::PointState::Lost);
  EXPECT_FALSE(c.control_points[2].active);

  const std::vector<sim::SpawnerSwitch> switches = conquest::reset(c);
  // Side 2's point names no spawner, so it adds no switch either; only spawner 11 is left.
  ASSERT_EQ(switches.size(), 1u);  // the neutral point's spawners keep their definition's side
  EXPECT_EQ(switches[0].spawner_id, 11);
  EXPECT_EQ(switches[0].team, Side::One);
  EXPECT_TRUE(switches[0].active);
}

TEST(ConquestSetup, TransformPointTurnsByYawThenPitchThenRoll) {
  expect_near(conquest::transform_point({0, 0, 0}, {0, 0, 0}, {1, 2, 3}), {1, 2, 3});
  // A yaw of 90 degrees turns +z to +x, and the origin is added after the turn: 5 + 1 = 6.
  expect_near(conquest::transform_point({5, 0, 0}, {90, 0, 0}, {0, 0, 1}), {6, 0, 0});
  // A positive pitch tips the forward axis down, so +z becomes -y.
  expect_near(conquest::transform_point({0, 0, 0}, {0, 90, 0}, {0, 0, 1}), {0, -1, 0});
}

}  // namespace
