// Crew calls, medic claims and the member lookups over the side's pilots, squads and rides.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "bots/team/crew_calls.h"

namespace {

// Checks the side's bookkeeping of who goes where, all of it held in the Team: calls give
// candidates a seat in a vehicle, claims tie a medic to a requester, and the lookups read pilots,
// squads and rides. A call starts with open_call; update_calls then reports one member as aboard
// or not, which extends the call, takes the member off or ends it. Times are plain seconds passed
// in by the test, so they must be given in rising order. Each test starts from a new team.
bots::Team side() { return team::new_team(bots::fixed_team_switches()); }

TEST(CrewCalls, CandidatesTakeTheOpenSeatsButTheDriversInOrder) {
  bots::Team t = side();
  const std::vector<uint64_t> seats{0, 2, 3};
  ASSERT_TRUE(team::open_call(t, 10, 40, seats, std::vector<uint64_t>{5, 6, 7}));
  ASSERT_EQ(t.calls.size(), 1u);
  // Seat 0 is the driver's and is skipped, so 5 gets seat 2, 6 gets seat 3 and 7 is left over.
  EXPECT_EQ(t.calls[0].responders, (std::vector<std::pair<uint64_t, uint64_t>>{{5, 2}, {6, 3}}));
  EXPECT_EQ(t.calls[0].until, 35.0);
  EXPECT_FALSE(team::open_call(t, 12, 40, seats, std::vector<uint64_t>{7})) << "the vehicle's call is open";
  ASSERT_TRUE(team::open_call(t, 12, 41, seats, std::vector<uint64_t>{5, 7})) << "5 answers another call";
  // A call opens even when it cannot fill the vehicle: 5 is taken by the call for 40, so 7 gets
  // seat 2 and seat 3 stays free.
  EXPECT_EQ(t.calls[1].responders, (std::vector<std::pair<uint64_t, uint64_t>>{{7, 2}}));
  EXPECT_FALSE(team::open_call(t, 12, 42, std::vector<uint64_t>{0}, std::vector<uint64_t>{8})) << "no seat";
  std::vector<uint64_t> out;
  team::call_responders(t, 40, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{5, 6}));
  EXPECT_TRUE(team::open_call(t, 35, 40, seats, std::vector<uint64_t>{9})) << "the first call ended at 35 s";
}

TEST(CrewCalls, ARiderHoldsTheCallAndOneWhoSteppedOutIsTakenOff) {
  bots::Team t = side();
  ASSERT_TRUE(team::open_call(t, 10, 40, std::vector<uint64_t>{1, 2}, std::vector<uint64_t>{5, 6}));
  team::update_calls(t, 5, 30, true);
  EXPECT_EQ(t.calls[0].until, 35.0) << "25 s after opening is later than a second ahead";
  team::update_calls(t, 6, 35, false);
  ASSERT_EQ(t.calls.size(), 0u) << "the call ends at its end";

  ASSERT_TRUE(team::open_call(t, 50, 40, std::vector<uint64_t>{1, 2}, std::vector<uint64_t>{5, 6}));
  // Without this update the call would end at 50 + 25 = 75. A rider aboard moves the end to a
  // second ahead, 75.5, so the call is still open at 75 and moves on to 76.
  team::update_calls(t, 5, 74.5, true);
  team::update_calls(t, 5, 75, true);
  EXPECT_EQ(t.calls[0].until, 76.0);
  EXPECT_EQ(t.calls[0].aboard, (std::vector<uint64_t>{5}));
  team::update_calls(t, 6, 75.2, false);
  EXPECT_EQ(t.calls[0].responders.size(), 2u) << "6 never got in";
  // Member 5 was recorded as aboard, so not being in now means having stepped out. Member 6 never
  // was, and the same report left its seat alone.
  team::update_calls(t, 5, 75.4, false);
  ASSERT_EQ(t.calls.size(), 1u);
  EXPECT_EQ(t.calls[0].responders, (std::vector<std::pair<uint64_t, uint64_t>>{{6, 2}}));

  ASSERT_TRUE(team::open_call(t, 80, 41, std::vector<uint64_t>{1}, std::vector<uint64_t>{7}));
  team::update_calls(t, 7, 81, true);
  team::update_calls(t, 7, 82, false);
  EXPECT_TRUE(std::none_of(t.calls.begin(), t.calls.end(), [](const bots::Call& c) { return c.vehicle == 41; }))
      << "its last responder stepped out: the call goes at once";
}

TEST(MedicClaims, OneMedicPerRequesterAndOneRequesterPerMedic) {
  bots::Team t = side();
  // The requester is among the candidates and is passed over: nobody is their own medic.
  EXPECT_TRUE(team::claim_medic(t, 10, 3, std::vector<uint64_t>{3, 5, 6}));
  ASSERT_EQ(t.claims.size(), 1u);
  EXPECT_EQ(t.claims[0], (bots::Claim{.requester = 3, .medic = 5, .until = 35}));
  EXPECT_FALSE(team::claim_medic(t, 11, 3, std::vector<uint64_t>{6})) << "3 has a medic";
  EXPECT_TRUE(team::claim_medic(t, 11, 4, std::vector<uint64_t>{5, 6})) << "5 serves 3: 6 goes";
  EXPECT_EQ(t.claims[1].medic, 6u);
  // Members 5 and 6 are both serving and 8 is the requester, so no candidate is left.
  EXPECT_FALSE(team::claim_medic(t, 12, 8, std::vector<uint64_t>{5, 6, 8}));
  EXPECT_TRUE(team::claim_medic(t, 35, 3, std::vector<uint64_t>{5})) << "the claim lasted exactly 25 s";
}

TEST(MemberLookups, PilotsFollowersAndRides) {
  bots::Team t = side();
  EXPECT_FALSE(team::piloted_aircraft(t, 5));
  t.pilots[30] = team::Claim{.id = 6, .time = 1};
  t.pilots[20] = team::Claim{.id = 5, .time = 1};
  t.pilots[10] = team::Claim{.id = 6, .time = 1};
  // Member 6 has claims on aircraft 30 and 10; the lower number is returned, not the first
  // claimed.
  EXPECT_EQ(team::piloted_aircraft(t, 6), 10u);
  EXPECT_EQ(team::piloted_aircraft(t, 5), 20u);

  t.squads.push_back(bots::Squad{.leader = 1, .members = {2, 3, 4}});
  const std::vector<sim::PlayerView> views = {
      {.player = sim::PlayerRow(2), .position = {30, 0, 40}, .in_vehicle = true},
      {.player = sim::PlayerRow(3), .position = {0, 50, 20}},
      {.player = sim::PlayerRow(9), .position = {1, 0, 1}},
      {.player = sim::PlayerRow(4), .position = {0, 0, 30}}};
  // Member 3 is 50 m up, but only the 20 m on the map count. Player 9 is nearer and is no
  // follower.
  EXPECT_EQ(team::nearest_follower(t, 1, {0, 0, 0}, views), 20.0f) << "horizontal; the rider is left out";
  EXPECT_FALSE(team::nearest_follower(t, 2, {0, 0, 0}, views)) << "2 leads no squad";

  const auto none = team::ride_vehicles(t, 5);
  for (uint64_t slot : none) EXPECT_EQ(slot, UINT64_MAX);
  for (uint64_t v = 0; v < 10; ++v) {
    t.squads[0].rides.push_back(squad::Ride{.riders = {{5, 1}}, .vehicle = 100 + v, .driver = 7});
  }
  t.squads[0].rides[1].riders = {{8, 1}};
  t.squads[0].rides[2].driver = 5;
  const auto slots = team::ride_vehicles(t, 5);
  // Ride 101 has neither rider nor driver 5. Ride 102 has 5 as both and is listed once. Nine rides
  // match, but there are eight slots, so 109 is left out.
  EXPECT_EQ(slots, (std::array<uint64_t, 8>{100, 102, 103, 104, 105, 106, 107, 108}));
}

}  // namespace
