// The regroup selections at their edges: a leader 155 m from the flag is approaching and one 154.9 m or 350 m away
// is not; a riding leader's squad neither approaches nor rallies; a squad without its leader has nobody present;
// reports exactly 10 s old or 80 m away and marks exactly 300 s old are left out; a flag the side has just taken
// loses its rally; and the regroup traces' lists of holders, in whole metres.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "bots/plans/parked.h"

namespace {

using bots::Contact;
using bots::FlagInfo;
using bots::Goal;
using bots::Mate;
using bots::Vec3;
using parked::Rally;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct TestSquad {
  uint64_t leader = 0;
  std::vector<uint64_t> members;
  Goal goal;
};

Mate foot(uint64_t player, Vec3 at = {}) { return Mate{.player = player, .position = at}; }
Mate riding(uint64_t player, Vec3 at = {}) {
  return Mate{.in_vehicle = 1, .vehicle = 40, .player = player, .position = at};
}

using Squads = std::span<const TestSquad>;

TEST(ParkedSquads, TheSquadsOfARangeHeadingForAFlag) {
  const std::vector<TestSquad> squads = {{.leader = 1, .goal = bots::flag_goal(2)},
                                         {.leader = 2, .goal = bots::point_goal(2, 2)},
                                         {.leader = 3, .goal = bots::flag_goal(2)},
                                         {.leader = 4, .goal = bots::flag_goal(1)},
                                         {.leader = 5, .goal = bots::flag_goal(2)}};
  std::vector<uint64_t> out;
  parked::squads_for_flag(Squads(squads), 0, 5, 2, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{0, 2, 4}));
  parked::squads_for_flag(Squads(squads), 1, 4, 2, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{2}));
  parked::squads_for_flag(Squads(squads), 3, 3, 2, out);
  EXPECT_TRUE(out.empty());
}

TEST(ParkedSquads, LeadersApproachFrom155MetresUpTo350) {
  // Flag at the origin; rally_m 125 and rally_near_m 30 put the inner edge at 155 m.
  const std::vector<std::pair<Mate, bool>> leaders = {
      {foot(1, {155, 0, 0}), true},     {foot(2, {154.9f, 0, 0}), false}, {foot(3, {0, 90, 349.9f}), true},
      {foot(4, {350, 0, 0}), false},    {riding(5, {200, 0, 0}), false},  {foot(6, {NaN, 0, 200}), false},
  };
  std::vector<TestSquad> squads;
  std::vector<Mate> mates;
  std::vector<uint64_t> listed;
  for (const auto& [leader, approaching] : leaders) {
    listed.push_back(squads.size());
    squads.push_back({.leader = leader.player, .members = {leader.player + 10}, .goal = bots::flag_goal(0)});
    mates.push_back(leader);
    mates.push_back(foot(leader.player + 10, {200, 0, 0}));  // members on foot count for nothing here
  }
  listed.push_back(squads.size());
  squads.push_back({.leader = 7, .goal = bots::flag_goal(0)});  // absent leader
  std::vector<Vec3> out;
  parked::approaching_leaders(Squads(squads), listed, mates, {0, 0, 0}, 125, 30, 350, out);
  std::vector<Vec3> expected;
  for (const auto& [leader, approaching] : leaders)
    if (approaching) expected.push_back(leader.position);
  EXPECT_EQ(out, expected);
}

TEST(ParkedSquads, OnlySquadsWhoseLeaderIsOnFootRallyOrArePresent) {
  const std::vector<TestSquad> squads = {
      {.leader = 1, .members = {11, 12, 13}, .goal = bots::flag_goal(0)},  // on foot, with a point
      {.leader = 2, .members = {21}, .goal = bots::flag_goal(0)},          // riding, with a point
      {.leader = 3, .members = {31}, .goal = bots::flag_goal(0)},          // absent, members present
      {.leader = 4, .members = {41}, .goal = bots::flag_goal(0)},          // on foot, without a point
  };
  const std::vector<Mate> mates = {foot(1), foot(11), riding(13), riding(2), foot(21), foot(31), foot(4), foot(41)};
  const std::map<uint64_t, Vec3> points = {{1, {10, 0, 10}}, {2, {20, 0, 20}}, {3, {30, 0, 30}}};
  const std::vector<uint64_t> all = {0, 1, 2, 3};
  std::vector<uint64_t> rallying;
  parked::rallying_squads(Squads(squads), all, points, mates, rallying);
  EXPECT_EQ(rallying, (std::vector<uint64_t>{0}));

  std::vector<uint64_t> present;
  parked::present_members(Squads(squads), all, mates, present);
  EXPECT_EQ(present, (std::vector<uint64_t>{1, 11, 13, 4, 41}));  // 12 is absent; a riding 13 is present

  std::vector<std::pair<uint64_t, Vec3>> with_points;
  parked::members_with_points(Squads(squads), rallying, points, mates, with_points);
  const Vec3 p{10, 0, 10};
  EXPECT_EQ(with_points, (std::vector<std::pair<uint64_t, Vec3>>{{1, p}, {11, p}, {13, p}}));
}

TEST(ParkedMembers, PresentIdsAndMatesKeepDuplicatesAndTestTheFirstIdLikeTheOthers) {
  const std::vector<Mate> mates = {foot(1), riding(2), foot(3)};
  const std::vector<uint64_t> ids = {3, 9, 2, 3, 1};
  std::vector<uint64_t> out;
  parked::present_ids(1, ids, mates, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{1, 3, 2, 3, 1}));
  parked::present_ids(9, ids, mates, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{3, 2, 3, 1}));
  parked::present_ids(std::nullopt, ids, {}, out);
  EXPECT_TRUE(out.empty());
  parked::mates_of(3, ids, 3, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{9, 2, 1}));
  parked::mates_of(1, ids, 3, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{1, 9, 2, 1}));
  parked::mates_of(std::nullopt, ids, 7, out);
  EXPECT_EQ(out, ids);
}

TEST(ParkedPoints, OwnFlagsReportsNearAPointAndRecentMarks) {
  const std::vector<FlagInfo> goals = {{.position = {1, 0, 1}, .owner = 1}, {.position = {2, 0, 2}, .owner = 2},
                                       {.position = {3, 0, 3}, .owner = 1}, {.position = {4, 0, 4}, .owner = 0}};
  std::vector<Vec3> out;
  parked::own_flag_points(goals, 1, out);
  EXPECT_EQ(out, (std::vector<Vec3>{{1, 0, 1}, {3, 0, 3}}));

  const std::vector<Contact> reports = {
      {.time = 90, .position = {0, 0, 0}},           // exactly 10 s old
      {.time = 95, .position = {80, 0, 0}},          // exactly 80 m away
      {.time = 95, .position = {48, 500, 63.9f}},    // 79.9 m away
      {.time = 90.1, .position = {-10, 0, 10}},
      {.time = 95, .position = {NaN, 0, 0}},
      {.time = std::nan(""), .position = {0, 0, 0}},
  };
  parked::reports_near(reports, 100, {0, 0, 0}, out);
  EXPECT_EQ(out, (std::vector<Vec3>{{48, 500, 63.9f}, {-10, 0, 10}}));

  std::vector<std::pair<uint64_t, double>> marks;
  parked::recent_marks({}, 100, marks);
  EXPECT_TRUE(marks.empty());
  parked::recent_marks({{5, 100}, {2, 400}, {9, 101}, {7, std::nan("")}}, 400, marks);
  EXPECT_EQ(marks, (std::vector<std::pair<uint64_t, double>>{{2, 400}, {9, 101}}));
}

TEST(ParkedRallies, RalliesGoForGoneFlagsTakenFlagsAndOldReleases) {
  const std::vector<FlagInfo> goals = {{.owner = 2}, {.owner = 1}, {.owner = 2}, {.owner = 0}, {.owner = 2}};
  parked::Rallies rallies = {
      {0, Rally{}},                                           // never released: stays
      {1, Rally{.points = {{4, {1, 0, 1}}}}},                 // the side has just taken flag 1: goes
      {2, Rally{.released = 41}},                             // released 59 s ago: stays
      {3, Rally{.released = 40}},                             // released exactly 60 s ago: goes
      {4, Rally{.released = std::nan("")}},                   // NaN: goes
      {5, Rally{}},                                           // past the goal list: goes
  };
  EXPECT_EQ(parked::prune_rallies(rallies, goals, 1, 100, 60), 4u);
  std::vector<uint64_t> left;
  for (const auto& [goal, rally] : rallies) left.push_back(goal);
  EXPECT_EQ(left, (std::vector<uint64_t>{0, 2}));
}

TEST(RegroupTrace, HoldersOfAFlagInIdOrderWithWholeMetres) {
  const std::map<uint64_t, uint64_t> goal_of = {{9, 2}, {3, 2}, {4, 1}, {6, 2}};
  std::vector<uint64_t> ids;
  think::holders(goal_of, 2, ids);
  EXPECT_EQ(ids, (std::vector<uint64_t>{3, 6, 9}));
  const std::map<uint64_t, Vec3> position_of = {
      {3, {-0.7f, 0, 12.9f}}, {4, {1, 0, 1}}, {5, {1, 0, 1}}, {6, {3.0e9f, 0, NaN}}, {9, {-3.0e9f, 5, -2.5f}}};
  std::vector<think::HolderAt> at;
  think::holders_at(position_of, goal_of, 2, at);
  const std::vector<think::HolderAt> expected = {
      {.player = 3, .x = 0, .z = 12}, {.player = 6, .x = 2147483647, .z = 0},
      {.player = 9, .x = -2147483647 - 1, .z = -2}};
  EXPECT_EQ(at, expected);
}

}  // namespace
