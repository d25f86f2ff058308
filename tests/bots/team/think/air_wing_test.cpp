// The air wing at its edges: the quota of one aircraft per four members with kits, the lowest aircraft id first,
// 60 m for an aircraft on water and 300 m on land, a connectivity that cannot tell, the pilot's deadline, the
// helicopters left for transport or too damaged, and the assignments that lapse.
#include <gtest/gtest.h>

#include <vector>

#include "bots/team/air_wing.h"
#include "think_fixture.h"

namespace {

using namespace think_test;
using bots::Role;
using bots::RoleTag;

constexpr double NOW = 200;

// One think's worth of state. A test sets `team`, `input` and `connected` before `run`, which
// builds the world and the view from them, then reads the result back from `team`. Each case
// starts from a fresh one, so no claim or order carries over.
struct Wing {
  bots::Team team = new_side();
  bots::ThinkInput input;
  bots::Connected connected = bots::Connected::Yes;

  // A member on foot with a kit and a Follow order.
  void follower(uint64_t player, Vec3 at) {
    input.mates.push_back(Mate{.player = player, .position = at});
    team.kits[player] = 1;
    team.orders[player] = bots::Orders{.role = Role{.tag = RoleTag::Follow, .id = 99}};
  }
  void run() {
    const FlatWorld world(connected);
    think::air_wing(team, NOW, think::view_of(input), world, team.think_scratch.wing, nullptr);
  }
  // Uses `find`, since `operator[]` would add an empty claim for an aircraft nobody flies. An
  // empty result is unequal to any player id, so `pilot_of(4) == 3u` also checks that a claim
  // exists.
  std::optional<uint64_t> pilot_of(uint64_t aircraft) const {
    const auto found = team.pilots.find(aircraft);
    if (found == team.pilots.end()) return std::nullopt;
    return found->second.id;
  }
};

TEST(AirWing, OneAircraftIsWantedPerFourMembersWithKits) {
  struct Case { size_t with_kits; size_t without; uint64_t quota; };
  // The quota is the number with kits divided by four and rounded up: 4 gives 1, 5 gives 2 and 9
  // gives 3. Members without kits add nothing, so 4 with and 2 without still give 1.
  for (const Case c : {Case{0, 3, 0}, Case{1, 0, 1}, Case{4, 2, 1}, Case{5, 0, 2}, Case{8, 0, 2}, Case{9, 0, 3}}) {
    Wing w;
    for (size_t m = 0; m < c.with_kits; ++m) w.follower(m, {500, 0, 500});
    for (size_t m = 0; m < c.without; ++m) w.input.mates.push_back(foot(100 + m, 10, 0));
    w.input.vehicles = {vehicle(4, VehicleKind::Plane, 0, 0, {0})};
    w.run();
    EXPECT_EQ(w.team.pilot_quota, c.quota) << c.with_kits;
    if (c.quota == 0) {
      EXPECT_TRUE(w.team.pilots.empty());
    }
  }
}

TEST(AirWing, TheLowestAircraftIdIsOfferedFirst) {
  Wing w;
  w.follower(1, {10, 0, 0});
  // Plane 7 is listed first and both planes are 10 m from the member, so neither list order nor
  // distance can explain plane 4 winning. One kit gives a quota of 1.
  w.input.vehicles = {vehicle(7, VehicleKind::Plane, 0, 0, {0}), vehicle(4, VehicleKind::Plane, 20, 0, {0})};
  w.run();
  EXPECT_EQ(w.pilot_of(4), 1u);
  EXPECT_FALSE(w.pilot_of(7));
  EXPECT_TRUE(w.team.unmanned_aircraft.empty());  // the quota was met before plane 7 came up
  EXPECT_EQ(w.team.orders[1].role, (Role{.tag = RoleTag::Drive, .id = 4}));
}

TEST(AirWing, APilotStandsNearEnoughOnFootAndCanWalkToTheAircraft) {
  struct Case {
    const char* name;
    float x;
    float y;
    uint8_t on_water;
    bots::Connected connected;
    bool flies;
  };
  // Both distance limits are strict, so exactly 300 m on land or 60 m on water is too far. When
  // connectivity cannot tell, the height difference decides: 9.9 m below passes and 12 m below
  // fails.
  const Case cases[] = {
      {"299.9 m on land", 299.9f, 0, 0, bots::Connected::Yes, true},
      {"300.0 m on land", 300.0f, 0, 0, bots::Connected::Yes, false},
      {"59.9 m on water", 59.9f, 0, 1, bots::Connected::Yes, true},
      {"60.0 m on water", 60.0f, 0, 1, bots::Connected::Yes, false},
      {"cannot tell, 9.9 m below", 100, -9.9f, 0, bots::Connected::CannotTell, true},
      {"cannot tell, 12 m below", 100, -12, 0, bots::Connected::CannotTell, false},
      {"not connected", 100, 0, 0, bots::Connected::No, false},
  };
  for (const Case& c : cases) {
    Wing w;
    w.connected = c.connected;
    w.follower(3, {c.x, c.y, 0});
    w.input.vehicles = {vehicle(4, VehicleKind::Plane, 0, 0, {0, 1})};
    w.input.vehicles[0].on_water = c.on_water;
    w.run();
    EXPECT_EQ(w.pilot_of(4).has_value(), c.flies) << c.name;
    EXPECT_EQ(w.team.unmanned_aircraft.size(), c.flies ? 0u : 1u) << c.name;
  }
}

TEST(AirWing, OnlyAFollowerOnFootWithAKitWhoIsNotRetaskedIsTaken) {
  struct Case { const char* name; int what; };
  for (const Case& c : {Case{"follower", 0}, Case{"leader", 1}, Case{"driver", 2}, Case{"no orders", 3},
                        Case{"retasked", 4}, Case{"seated", 5}, Case{"no kit", 6}, Case{"pilot elsewhere", 7}}) {
    // Each case starts from a follower 50 m from plane 4 who would be taken, then applies the
    // change that `what` selects; 0 changes nothing and shows that the setup itself works.
    Wing w;
    w.follower(3, {50, 0, 0});
    if (c.what == 1) w.team.orders[3].role = Role{.tag = RoleTag::Leader};
    if (c.what == 2) w.team.orders[3].role = Role{.tag = RoleTag::Drive, .id = 12};
    if (c.what == 3) w.team.orders.erase(3);
    if (c.what == 4) w.team.retasked.insert(3);
    if (c.what == 5) w.input.mates[0] = seated(3, 12, 50, 0);
    // Member 8 takes over the only kit, which keeps the quota at 1; otherwise the case would pass
    // just because no pilot was wanted. At 1273 m, 8 is too far away to fly instead.
    if (c.what == 6) {
      w.team.kits.erase(3);
      w.team.kits[8] = 1;
      w.input.mates.push_back(foot(8, 900, 900));
    }
    if (c.what == 7) {
      w.team.pilots[2] = team::Claim{.id = 3, .time = NOW + 50};
      w.team.kits[8] = 1;  // quota 2
      w.input.mates.push_back(foot(8, 900, 900));
      w.input.vehicles.push_back(vehicle(2, VehicleKind::Plane, 60, 0, {0}));
    }
    w.input.vehicles.push_back(vehicle(4, VehicleKind::Plane, 0, 0, {0}));
    w.run();
    EXPECT_EQ(w.pilot_of(4) == 3u, c.what == 0) << c.name;
  }
}

TEST(AirWing, APilot70MetresAwayHasUntilNowPlus40) {
  Wing w;
  w.follower(3, {70, 0, 0});
  w.input.vehicles = {vehicle(4, VehicleKind::Plane, 0, 0, {0})};
  w.run();
  ASSERT_TRUE(w.pilot_of(4));
  // The deadline is an absolute time, 240 here. The assertion above must come first, because
  // indexing a missing aircraft would create its claim.
  EXPECT_DOUBLE_EQ(w.team.pilots[4].time, NOW + 40);
}

TEST(AirWing, HelicoptersWithRoomAreLeftForTransportAndDamagedOnesForNobody) {
  struct Case { const char* name; std::vector<uint64_t> seats; float health; bool offered; };
  // Seat 0 is the pilot's and has to be open. Four open seats keep a sound helicopter for
  // transport, two at 0.8 leave it to the air wing, and health 0.5 is already too low.
  const Case cases[] = {
      {"4 free seats at 0.8", {0, 1, 2, 3}, 0.8f, false},
      {"4 free seats at 0.4", {0, 1, 2, 3}, 0.4f, false},
      {"2 free seats at 0.8", {0, 1}, 0.8f, true},
      {"2 free seats at 0.5", {0, 1}, 0.5f, false},
      {"the pilot's seat taken", {1, 2}, 0.8f, false},
  };
  for (const Case& c : cases) {
    Wing w;
    w.follower(3, {50, 0, 0});
    w.input.vehicles = {vehicle(6, VehicleKind::Helicopter, 0, 0, c.seats, c.health)};
    w.run();
    EXPECT_EQ(w.pilot_of(6).has_value(), c.offered) << c.name;
  }
}

TEST(AirWing, AnAssignmentLapsesWhenItNoLongerHolds) {
  struct Case { const char* name; bool seated; float health; double deadline; bool present; bool kit; bool kept; };
  // Sitting in the aircraft overrides health and deadline, so the seated row is kept at 0.3 and
  // 100 s late. On foot, a deadline equal to NOW has lapsed. An absent member keeps the claim as
  // long as the kit entry stands.
  const Case cases[] = {
      {"walking, sound", false, 0.9f, NOW + 10, true, true, true},
      {"walking, health 0.3", false, 0.3f, NOW + 10, true, true, false},
      {"walking, past the deadline", false, 0.9f, NOW, true, true, false},
      {"seated in it, health 0.3", true, 0.3f, NOW - 100, true, true, true},
      {"absent with a kit", false, 0.9f, NOW + 10, false, true, true},
      {"absent without a kit", false, 0.9f, NOW + 10, false, false, false},
  };
  for (const Case& c : cases) {
    Wing w;
    if (c.present) w.follower(3, {50, 0, 0});
    if (c.seated) w.input.mates[0] = seated(3, 4, 0, 0);
    if (!c.kit) w.team.kits.erase(3);
    if (!c.present && c.kit) w.team.kits[3] = 1;
    // Member 9's kit keeps the quota at 1 when 3 has none, so a dropped claim is due to the claim
    // itself; 2828 m away, 9 cannot take the plane over.
    w.team.kits[9] = 1;
    w.input.mates.push_back(foot(9, 2000, 2000));
    w.team.pilots[4] = team::Claim{.id = 3, .time = c.deadline};
    w.input.vehicles = {vehicle(4, VehicleKind::Plane, 0, 0, c.seated ? std::vector<uint64_t>{1} : std::vector<uint64_t>{0, 1},
                                c.health)};
    w.run();
    // A lapsed assignment may be made again at once: kept means the same deadline.
    EXPECT_EQ(w.pilot_of(4) == 3u && w.team.pilots[4].time == c.deadline, c.kept) << c.name;
  }
}

}  // namespace
