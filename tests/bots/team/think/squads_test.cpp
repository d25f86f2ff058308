// Squad formation at its edges: squad sizes 0, 1 and 4, the 160 m join and the 80 m gathering limits, ties by the
// leader's player id, a new leader nearest the goal (or the lowest id when the goal's flag is past the list), and
// the free-member list.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bots/plans/trip.h"
#include "bots/team/squads.h"
#include "think_fixture.h"

namespace {

using namespace think_test;
using bots::Squad;

struct Formed {
  uint64_t leader;
  std::vector<uint64_t> members;
  bool operator==(const Formed&) const = default;
};

std::vector<Formed> form(std::vector<Squad>& squads, bots::ThinkInput input, uint64_t size) {
  squads::RegroupScratch scratch;
  squads::regroup(squads, think::view_of(input), size, scratch);
  std::vector<Formed> out;
  for (const Squad& s : squads) out.push_back({s.leader, s.members});
  return out;
}

TEST(SquadFormation, SizesOneAndZeroLeaveEveryFreeMateASquadOfHisOwn) {
  for (uint64_t size : {0u, 1u}) {
    std::vector<Squad> squads;
    const auto formed = form(squads, {.mates = {foot(1, 0, 0), foot(2, 5, 0), foot(3, 10, 0)}}, size);
    EXPECT_EQ(formed, (std::vector<Formed>{{1, {}}, {2, {}}, {3, {}}})) << size;
    for (const Squad& s : squads) EXPECT_EQ(s.goal, bots::point_goal(s.leader * 5.0f - 5.0f, 0));
  }
}

TEST(SquadFormation, ASquadOfSizeFourTakesAThirdMemberButNotAFourth) {
  struct Case { std::vector<uint64_t> members; bool joins; };
  for (const Case& c : {Case{{2, 3}, true}, Case{{2, 3, 4}, false}}) {
    std::vector<Squad> squads = {Squad{.leader = 1, .members = c.members}};
    bots::ThinkInput input{.mates = {foot(1, 0, 0), foot(2, 1, 0), foot(3, 2, 0), foot(9, 10, 0)}};
    const auto formed = form(squads, input, 4);
    EXPECT_EQ(formed.size(), c.joins ? 1u : 2u);
    EXPECT_EQ(formed[0].members.back() == 9, c.joins);
  }
}

TEST(SquadFormation, AFreeMateJoinsALeaderStrictlyNearerThan160Metres) {
  for (float x : {159.9f, 160.0f}) {
    std::vector<Squad> squads = {Squad{.leader = 1}};
    const auto formed = form(squads, {.mates = {foot(1, 0, 0), foot(5, x, 0)}}, 4);
    EXPECT_EQ(formed.size(), x < 160 ? 1u : 2u) << x;
  }
}

TEST(SquadFormation, EquallyNearLeadersGiveTheMemberToTheLowerPlayerId) {
  std::vector<Squad> squads = {Squad{.leader = 7}, Squad{.leader = 3}};
  const auto formed = form(squads, {.mates = {foot(3, -50, 0), foot(5, 0, 0), foot(7, 50, 0)}}, 4);
  EXPECT_EQ(formed, (std::vector<Formed>{{7, {}}, {3, {5}}}));
}

TEST(SquadFormation, AFounderGathersFreeMatesStrictlyNearerThan80MetresNearestFirst) {
  // Mate 4 stands exactly 80 m from founder 1 and exactly 80 m from the leader 0 of a squad 160 m from 1: left free
  // by the gathering, it joins squad 0 on the tie by the lower leader id.
  std::vector<Squad> squads = {Squad{.leader = 0}};
  const bots::ThinkInput input{
      .mates = {foot(0, 160, 0), foot(1, 0, 0), foot(2, 0, 79.9f), foot(3, 0, -30), foot(4, 80, 0)}};
  const auto formed = form(squads, input, 4);
  EXPECT_EQ(formed, (std::vector<Formed>{{0, {4}}, {1, {3, 2}}}));
}

TEST(SquadFormation, ASquadWithoutItsLeaderTakesTheMemberNearestItsGoal) {
  struct Case { const char* name; bots::Goal goal; uint64_t leader; std::vector<uint64_t> members; };
  const Case cases[] = {
      // Members 7 and 6 both 20 m from flag 0: the lower id leads.
      {"flag goal, a tie", bots::flag_goal(0), 6, {7, 8, 5}},
      {"point goal", bots::point_goal(100, 30), 8, {7, 6, 5}},
      // Past the list every distance counts as 0.
      {"flag past the list", bots::flag_goal(3), 6, {7, 8, 5}},
  };
  for (const Case& c : cases) {
    std::vector<Squad> squads = {Squad{.leader = 5, .members = {7, 6, 8}, .goal = c.goal, .vehicle = 12,
                                       .rides = {squad::Ride{.vehicle = 12, .driver = 7}}}};
    const bots::ThinkInput input{.mates = {foot(6, -20, 0), foot(7, 20, 0), foot(8, 100, 50)},
                                 .flags = {flag_at(0, 0)}};
    const auto formed = form(squads, input, 4);
    ASSERT_EQ(formed.size(), 1u) << c.name;
    EXPECT_EQ(formed[0], (Formed{c.leader, c.members})) << c.name;
    EXPECT_FALSE(squads[0].vehicle) << c.name;
    EXPECT_TRUE(squads[0].rides.empty()) << c.name;
  }
}

// The squad's trip was planned from where its old leader stood: a new leader on foot drops it, to plan his own
// from where he stands; a new leader in a vehicle keeps it.
TEST(SquadFormation, ANewLeaderOnFootDropsTheSquadsTripOneInAVehicleKeepsIt) {
  struct Case { const char* name; bots::Mate successor; bool kept; };
  const Case cases[] = {{"on foot", foot(7, 20, 0), false}, {"in a vehicle", seated(7, 12, 20, 0), true}};
  for (const Case& c : cases) {
    std::vector<Squad> squads = {Squad{.leader = 5, .members = {7}, .goal = bots::flag_goal(0),
                                       .trip = trip::new_trip(0, {0, 0, 0}, 50)}};
    form(squads, {.mates = {c.successor}, .flags = {flag_at(0, 0)}}, 4);
    ASSERT_EQ(squads[0].leader, 7u) << c.name;
    EXPECT_EQ(squads[0].trip.has_value(), c.kept) << c.name;
  }
  // A leader still present keeps his trip.
  std::vector<Squad> squads = {Squad{.leader = 5, .members = {7}, .goal = bots::flag_goal(0),
                                     .trip = trip::new_trip(0, {0, 0, 0}, 50)}};
  form(squads, {.mates = {foot(5, 0, 0), foot(7, 20, 0)}, .flags = {flag_at(0, 0)}}, 4);
  EXPECT_TRUE(squads[0].trip);
}

TEST(SquadFormation, NoMatesChangeNothingAndAnAbsentSquadStays) {
  std::vector<Squad> squads = {Squad{.leader = 5, .members = {6}, .vehicle = 3}};
  EXPECT_EQ(form(squads, {}, 4), (std::vector<Formed>{{5, {6}}}));
  EXPECT_EQ(squads[0].vehicle, 3u);
}

TEST(SquadFormation, EveryPresentMemberEndsInExactlyOneSquad) {
  std::vector<Squad> squads = {Squad{.leader = 2, .members = {4}}, Squad{.leader = 40, .members = {41}}};
  bots::ThinkInput input;
  for (uint64_t p = 0; p < 30; ++p)
    input.mates.push_back(foot(p, static_cast<float>((p * 37) % 400), static_cast<float>((p * 91) % 300)));
  form(squads, input, 4);
  for (const bots::Mate& mate : input.mates) {
    size_t in = 0;
    for (const Squad& s : squads) {
      in += s.leader == mate.player;
      in += std::count(s.members.begin(), s.members.end(), mate.player);
    }
    EXPECT_EQ(in, 1u) << mate.player;
  }
  for (const Squad& s : squads) EXPECT_LE(s.members.size() + 1, 4u);
}

TEST(SquadFormation, FreeMatesAreTheMatesInNoSquadInTheirOrderEachOnce) {
  const std::vector<bots::Mate> mates = {foot(1, 0, 0), foot(2, 1, 0), foot(3, 2, 0), foot(2, 9, 9), foot(5, 3, 0)};
  const std::vector<uint64_t> taken = {1, 5};
  std::vector<squads::FreeMate> out = {{.player = 77}};
  squads::free_mates(mates, taken, out);
  EXPECT_EQ(out, (std::vector<squads::FreeMate>{{2, {1, 0, 0}}, {3, {2, 0, 0}}}));
}

}  // namespace
