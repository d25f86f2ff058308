// Team think's own steps at their edges: the next think, the contacts forgotten at 3 × `report_s`, the picture's
// flags and presence, the visited flags that count as reachable, the flags lost, the goals the split leaves or
// may not change, the urgent retasking, the gathered leaders and the kits of the orders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bots/team/picture_flags.h"
#include "think_fixture.h"

namespace {

using namespace think_test;
using bots::Squad;

struct Think {
  bots::Team team = new_side();
  bots::ThinkInput input{.team = SIDE};
  FlatWorld world;

  void at(double now) { think::team_think(team, now, input, world, false); }
};

TEST(TeamThink, AThinkAtTenSetsTheNextAtFourteen) {
  Think t;
  t.at(10);
  EXPECT_EQ(t.team.next_think, 14.0);
  t.team.params.split_period_s = 6;
  t.at(14);
  EXPECT_EQ(t.team.next_think, 20.0);
}

TEST(TeamThink, AContactIsForgottenOnceThreeReportTimesOld) {
  Think t;
  t.team.contacts = {bots::Contact{.time = 70.0, .id = 1}, bots::Contact{.time = 70.001, .id = 2},
                     bots::Contact{.time = 99.0, .id = 3}};
  t.at(100);
  ASSERT_EQ(t.team.contacts.size(), 2u);
  EXPECT_EQ(t.team.contacts[0].id, 2u);
  EXPECT_EQ(t.team.contacts[1].id, 3u);
}

TEST(TeamThink, AFlagMovedMoreThanAMetreOrANewFlagResetsThePresence) {
  struct Case { const char* name; float dx; float dz; size_t flags; bool reset; };
  const Case cases[] = {
      {"0.9 m", 0.9f, 0, 1, false},
      {"1.1 m", 0, 1.1f, 1, true},
      {"3 m straight up", 0, 0, 1, false},
      {"a second flag", 0, 0, 2, true},
  };
  for (const Case& c : cases) {
    bots::Picture picture;
    const std::vector<Vec3> before = {{100, 0, 100}};
    picture::set_flags(picture, before);
    picture.presence = {0.8f};
    std::vector<Vec3> after = {{100 + c.dx, c.dx == 0 && c.dz == 0 ? 3.0f : 0.0f, 100 + c.dz}};
    if (c.flags == 2) after.push_back({0, 0, 0});
    picture::set_flags(picture, after);
    EXPECT_EQ(picture.presence, c.reset ? std::vector<float>(c.flags, 0.0f) : std::vector<float>{0.8f}) << c.name;
    EXPECT_EQ(picture.flags.size(), c.flags) << c.name;
  }
}

TEST(TeamThink, PresenceHalvesIn20SecondsAndOldSecondStampsGo) {
  bots::Picture picture;
  picture.presence = {1.0f, 0.25f};
  picture::decay(picture, 0.0);
  EXPECT_EQ(picture.presence, (std::vector<float>{1.0f, 0.25f}));  // no earlier update: nothing ages
  picture::decay(picture, 20.0);
  EXPECT_EQ(picture.presence, (std::vector<float>{0.5f, 0.125f}));
  picture.stamps = {{1, 8}, {2, 9}, {3, 10}};
  picture::decay(picture, 10.5);  // back in time: no ageing
  EXPECT_EQ(picture.presence, (std::vector<float>{0.5f, 0.125f}));
  EXPECT_EQ(picture.updated, 10.5);
  // s = 10: the stamp of second 8 is more than a second old, those of 9 and 10 are not.
  EXPECT_EQ(picture.stamps, (std::set<std::pair<uint64_t, int64_t>>{{2, 9}, {3, 10}}));
  picture::decay(picture, std::nan(""));
  EXPECT_EQ(picture.stamps.size(), 2u);
}

TEST(TeamThink, AMemberOnTheCaptureRadiusMarksTheFlagVisitedAndReachable) {
  for (float x : {10.0f, 10.01f}) {
    Think t;
    // The only flag is the enemy's and does not look reachable; a helper stands on its radius in 3D.
    t.input.flags = {flag_at(0, 0, ENEMY, 0)};
    t.input.mates = {foot(1, 300, 0), foot(2, x, 0)};
    t.team.shape.size = 1;
    t.at(10);
    const bool on = x <= 10.0f;
    EXPECT_EQ(t.team.flag_visited, (std::vector<uint8_t>{static_cast<uint8_t>(on ? 1 : 0)})) << x;
    // The split sends the squads to the flag only when it counts as reachable.
    ASSERT_EQ(t.team.squads.size(), 2u);
    EXPECT_EQ(t.team.squads[0].goal == bots::flag_goal(0), on) << x;
  }
}

TEST(TeamThink, AFlagLostToTheEnemyNotesTheTimeAndNoneElse) {
  Think t;
  t.input.flags = {flag_at(0, 0, SIDE), flag_at(500, 0, ENEMY), flag_at(900, 0, SIDE)};
  t.at(10);
  EXPECT_EQ(t.team.flag_owners, (std::vector<int32_t>{SIDE, ENEMY, SIDE}));
  t.input.flags[0].owner = ENEMY;  // lost
  t.input.flags[1].owner = 0;      // the enemy's flag neutralised
  t.input.flags[2].owner = 0;      // lost to nobody
  t.at(14);
  EXPECT_EQ(t.team.flag_lost_at, (std::vector<std::optional<double>>{14.0, std::nullopt, 14.0}));
  EXPECT_EQ(t.team.flag_owners, (std::vector<int32_t>{ENEMY, 0, 0}));
  t.input.flags.pop_back();  // a flag fewer: the lists start again
  t.at(18);
  EXPECT_EQ(t.team.flag_lost_at, (std::vector<std::optional<double>>(2)));
}

TEST(TeamThink, ASquadTheSplitGivesNoFlagKeepsItsGoal) {
  Think t;
  // Nothing to attack, hold or reach: the split gives every unit kind 2.
  t.input.flags = {flag_at(0, 0, ENEMY, 0), flag_at(500, 0, ENEMY, 0)};
  t.input.mates = {foot(1, 100, 100), foot(2, 105, 100)};
  t.team.squads = {Squad{.leader = 1, .members = {2}, .goal = bots::flag_goal(1)}};
  t.at(10);
  ASSERT_EQ(t.team.squads.size(), 1u);
  EXPECT_EQ(t.team.squads[0].goal, bots::flag_goal(1));
}

TEST(TeamThink, ASquadFlyingToAnEnemyFlagKeepsItWhenTheSplitNamesAnother) {
  constexpr uint64_t PLANE = 40;
  for (bool aboard : {true, false}) {
    Think t;
    t.input.flags = {flag_at(100, 0, 0), flag_at(2000, 0, ENEMY)};
    t.input.mates = {aboard ? seated(1, PLANE, 0, 0) : foot(1, 0, 0), foot(2, 2, 0)};
    t.input.vehicles = {vehicle(PLANE, VehicleKind::Plane, 0, 0, {1})};
    trip::Trip flight{.target = 1};
    flight.legs.push({.travel = trip::TravelKind::Air, .vehicle = PLANE, .mode = trip::AirMode::Plane,
                      .target = {1950, 0, 0}, .deadline = 1000});
    flight.legs.push({.travel = trip::TravelKind::Ground, .target = {2000, 0, 0}});
    if (aboard) flight.boarded_at = 5.0;
    t.team.squads = {Squad{.leader = 1, .members = {2}, .goal = bots::flag_goal(1), .trip = flight}};
    t.at(10);
    EXPECT_EQ(t.team.squads[0].goal, bots::flag_goal(aboard ? 1 : 0)) << aboard;
    if (aboard) {
      ASSERT_TRUE(t.team.squads[0].trip);
      EXPECT_EQ(t.team.squads[0].trip->target, 1u);
    }
  }
}

TEST(TeamThink, ASquadSentUrgentlyIsRetaskedAndAGatheredLeaderNoted) {
  Think t;
  t.input.flags = {flag_at(0, 0, SIDE), flag_at(1500, 0, ENEMY)};
  t.input.mates = {foot(1, 50, 0), foot(2, 60, 0), foot(5, 1000, 0), foot(6, 1070, 0), foot(7, 1400, 900)};
  t.team.squads = {Squad{.leader = 1, .members = {2}}, Squad{.leader = 5, .members = {6, 9}},
                   Squad{.leader = 7, .members = {}}};
  t.team.contacts = {bots::Contact{.time = 9.0, .id = 50, .position = {3, 0, 0}}};
  t.at(10);
  EXPECT_EQ(t.team.squads[0].goal, bots::flag_goal(0));
  EXPECT_EQ(t.team.retasked, (std::set<uint64_t>{1, 2}));
  // Leader 5 has member 6 70 m away on foot; leader 1 is retasked; leader 7 has nobody.
  EXPECT_EQ(t.team.gathered_leaders, (std::set<uint64_t>{5}));
}

TEST(TeamThink, EveryOrderCarriesThePlayersKitOrZero) {
  Think t;
  t.input.flags = {flag_at(500, 0, ENEMY)};
  t.input.mates = {foot(1, 0, 0), foot(2, 3, 0)};
  t.team.kits = {{2, 5}};
  t.team.orders[77] = bots::Orders{.kit = 9};  // a member not present keeps his entry
  t.at(10);
  ASSERT_EQ(t.team.orders.size(), 3u);
  EXPECT_EQ(t.team.orders[1].kit, 0u);
  EXPECT_EQ(t.team.orders[2].kit, 5u);
  EXPECT_EQ(t.team.orders[77].kit, 0u);
  EXPECT_EQ(t.team.orders[1].role.tag, bots::RoleTag::Leader);
  EXPECT_EQ(t.team.orders[2].role, (bots::Role{.tag = bots::RoleTag::Follow, .id = 1}));
  EXPECT_EQ(t.team.orders[2].goal, bots::flag_goal(0));
}

TEST(TeamThink, PerFlagListsOfAnotherLengthThanTheFlagsAreReadWithinTheirBounds) {
  Think t;
  t.input.flags = {flag_at(0, 0, SIDE), flag_at(500, 0, ENEMY, 0), flag_at(900, 0, SIDE)};
  t.input.mates = {foot(1, 500, 0)};
  t.team.flag_owners = {SIDE, SIDE, SIDE};  // as many as the flags: the lists are kept, not rebuilt
  t.team.flag_lost_at = {std::nullopt};
  t.team.flag_visited = {0};
  t.at(10);
  EXPECT_EQ(t.team.flag_owners, (std::vector<int32_t>{SIDE, ENEMY, SIDE}));
  EXPECT_EQ(t.team.flag_lost_at.size(), 1u);
  EXPECT_EQ(t.team.flag_visited, (std::vector<uint8_t>{0}));
}

TEST(TeamThink, NoFlagsAndNoMatesLeaveEveryListEmpty) {
  Think t;
  t.at(10);
  EXPECT_TRUE(t.team.flag_owners.empty());
  EXPECT_TRUE(t.team.squads.empty());
  EXPECT_TRUE(t.team.orders.empty());
  EXPECT_EQ(t.team.pilot_quota, 0u);
}

}  // namespace
