// The pilots' bomb and ground targets over a flat square of land with the sea round it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bots/team/air_targets.h"
#include "match_world.h"

namespace {

using bots::Contact;
using bots::Vec3;

// Checks how a pilot's target is chosen from the side's contacts. bomb_target drops contacts that
// are too old, too high or, for infantry, not at a flag being taken, weighs the rest by distance
// with penalties, and records the pick in the team's bomb_targets under the member's number. Later
// calls read those claims, so the order of calls within a test matters. ground_target takes no
// member and gives back a position alone. Contact times are written relative to this moment, so
// NOW - 16 reads as an age of 16 s.
constexpr double NOW = 100;

// The order of the fields matters: land is measured from world, so world has to be built first.
// Heights given to over_land are metres above that land, not above zero.
struct Fixture {
  world::World world = match_test::flat_land();
  float land = match_test::land_height(world);
  bots::Team team = team::new_team(bots::fixed_team_switches());
  Vec3 over_land(float x, float z, float up) const { return Vec3{x, land + up, z}; }
};

// The height limit over land lies between 7 m and 9 m, yet the boat passes at 20 m, so that limit
// does not hold over the sea. Infantry needs a flag within a reach between 39 m and 41 m, and the
// flag list holds just flags being taken.
TEST(BombTarget, ValidTargetsAreFreshLowVehiclesOrInfantryAtAFlagBeingTaken) {
  struct Case {
    std::string name;
    Contact contact;
    bool at_flag;  // the side's flag at (1000, 1000) is under capture
    bool target;
  };
  Fixture f;
  const Vec3 flag = f.over_land(1000, 1000, 0);
  const std::vector<Case> cases = {
      {"a tank 7 m above land", {.time = NOW, .id = 1, .position = f.over_land(1200, 1000, 7), .in_vehicle = 1}, false,
       true},
      {"a tank 9 m above land", {.time = NOW, .id = 1, .position = f.over_land(1200, 1000, 9), .in_vehicle = 1}, false,
       false},
      {"a boat 20 m above the sea", {.time = NOW, .id = 1, .position = {-100, 20, 1000}, .in_vehicle = 1}, false, true},
      {"a vehicle contact 16 s old", {.time = NOW - 16, .id = 1, .position = f.over_land(1200, 1000, 1), .in_vehicle = 1},
       false, false},
      {"infantry 39 m from a flag being taken", {.time = NOW, .id = 1, .position = f.over_land(1039, 1000, 1)}, true,
       true},
      {"infantry 41 m from a flag being taken", {.time = NOW, .id = 1, .position = f.over_land(1041, 1000, 1)}, true,
       false},
      {"infantry at a flag not being taken", {.time = NOW, .id = 1, .position = f.over_land(1010, 1000, 1)}, false,
       false},
  };
  for (const Case& c : cases) {
    // A new team for each case: a claim left under member 7 by an earlier case would make the
    // check of bomb_targets below pass without a pick.
    bots::Team t = team::new_team(bots::fixed_team_switches());
    t.contacts = {c.contact};
    std::vector<Vec3> flags;
    if (c.at_flag) flags.push_back(flag);
    const auto got = team::bomb_target(t, NOW, 7, f.over_land(1000, 1000, 200), flags, f.world);
    EXPECT_EQ(got.has_value(), c.target) << c.name;
    // A claim is stored exactly when a target is returned; a failed search must not leave one
    // behind.
    EXPECT_EQ(t.bomb_targets.contains(7), c.target) << c.name;
  }
}

TEST(BombTarget, TwoBombersTakeTwoTanksButMayShareAShipLowOnTheWater) {
  Fixture f;
  f.team.contacts = {Contact{.time = NOW, .id = 1, .position = f.over_land(1100, 1000, 1), .in_vehicle = 1},
                     Contact{.time = NOW, .id = 2, .position = f.over_land(1000, 1120, 1), .in_vehicle = 1}};
  const Vec3 plane = f.over_land(1000, 1000, 200);
  EXPECT_EQ(team::bomb_target(f.team, NOW, 7, plane, {}, f.world)->id, 1u);
  // The tanks are 100 m and 120 m away on the map. Once member 7 has claimed the first, it weighs
  // about 1600 m for member 8, so the second wins.
  EXPECT_EQ(team::bomb_target(f.team, NOW, 8, plane, {}, f.world)->id, 2u) << "the first tank carries 1500 m";
  EXPECT_EQ(team::bomb_target(f.team, NOW, 7, plane, {}, f.world)->id, 1u) << "a member keeps its target";

  Fixture sea;
  sea.team.contacts = {Contact{.time = NOW, .id = 1, .position = {-100, 5, 1000}, .in_vehicle = 1},
                       Contact{.time = NOW, .id = 2, .position = {-100, 5, 1300}, .in_vehicle = 1}};
  const Vec3 over_sea{-100, 200, 950};
  EXPECT_EQ(team::bomb_target(sea.team, NOW, 7, over_sea, {}, sea.world)->id, 1u);
  // The ships are 50 m and 300 m further along from 950, at 50 m and 350 m. With the tanks' 1500 m
  // penalty the first would weigh about 1550 m and lose to the second.
  EXPECT_EQ(team::bomb_target(sea.team, NOW, 8, over_sea, {}, sea.world)->id, 1u) << "a ship carries no penalty";
}

TEST(BombTarget, AVehicleBeatsInfantryUpTo500mNearer) {
  struct Case {
    float infantry_m;
    uint64_t expected;
  };
  // Infantry weighs 500 m more than its distance: 510 + 500 = 1010 loses to the vehicle at 1000,
  // while 490 + 500 = 990 beats it. The flag stands on the infantry so that it is a valid target
  // at all.
  for (const Case& c : {Case{510, 1}, Case{490, 2}}) {
    Fixture f;
    const Vec3 flag = f.over_land(1000 + c.infantry_m, 1000, 0);
    f.team.contacts = {Contact{.time = NOW, .id = 1, .position = f.over_land(2000, 1000, 1), .in_vehicle = 1},
                       Contact{.time = NOW, .id = 2, .position = f.over_land(1000 + c.infantry_m, 1000, 1)}};
    const std::vector<Vec3> flags{flag};
    EXPECT_EQ(team::bomb_target(f.team, NOW, 7, f.over_land(1000, 1000, 200), flags, f.world)->id, c.expected)
        << "infantry " << c.infantry_m << " m away, a vehicle 1000 m";
  }
}

TEST(BombTarget, AMembersOwnTargetHoldsBeyondReachWhileValidAndOthersLapseAfter5s) {
  Fixture f;
  f.team.contacts = {Contact{.time = NOW, .id = 1, .position = f.over_land(100, 100, 1), .in_vehicle = 1}};
  f.team.bomb_targets[7] = team::Claim{.id = 1, .time = NOW - 60};
  // Contact 9 does not exist, yet the claim of 4.5 s stays and the one of exactly 5 s goes: the
  // claims of others lapse by age, not by a lost contact. Member 7's own claim survives at 60 s
  // because its contact is still valid.
  f.team.bomb_targets[8] = team::Claim{.id = 9, .time = NOW - 5};
  f.team.bomb_targets[9] = team::Claim{.id = 9, .time = NOW - 4.5};
  const auto got = team::bomb_target(f.team, NOW, 7, f.over_land(2900, 2900, 200), {}, f.world);
  ASSERT_TRUE(got) << "3.9 km away, but its own";
  EXPECT_EQ(got->id, 1u);
  // Keeping a target renews its claim, so that it does not lapse for the other members while the
  // pilot keeps asking.
  EXPECT_EQ(f.team.bomb_targets.at(7).time, NOW);
  EXPECT_FALSE(f.team.bomb_targets.contains(8));
  EXPECT_TRUE(f.team.bomb_targets.contains(9));
  EXPECT_FALSE(team::bomb_target(f.team, NOW, 10, f.over_land(2900, 2900, 200), {}, f.world)) << "beyond 2500 m";
}

TEST(GroundTarget, TheNearestFreshVehicleStandingOnLand) {
  Fixture f;
  f.team.contacts = {Contact{.time = NOW, .id = 1, .position = {-50, 1, 1000}, .in_vehicle = 1},      // at sea
                     Contact{.time = NOW, .id = 2, .position = f.over_land(1010, 1000, 1)},           // infantry
                     Contact{.time = NOW, .id = 3, .position = f.over_land(1300, 1000, 9), .in_vehicle = 1},  // high
                     Contact{.time = NOW - 15, .id = 4, .position = f.over_land(1020, 1000, 1), .in_vehicle = 1},
                     Contact{.time = NOW, .id = 6, .position = f.over_land(1000, 1400, 1), .in_vehicle = 1},
                     Contact{.time = NOW, .id = 5, .position = f.over_land(1000, 600, 1), .in_vehicle = 1}};
  // Contact 6 is listed before 5 at the same distance, so a search that kept the first one found
  // would fail here. Contact 4 is nearer, but an age of exactly 15 s is already too old.
  const auto got = team::ground_target(f.team, NOW, f.over_land(1000, 1000, 150), f.world);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, f.over_land(1000, 600, 1)) << "400 m both: the smaller id";
  // Drops contacts 6 and 5 and leaves the four that each break one condition, so nothing may be
  // returned.
  f.team.contacts.resize(4);
  EXPECT_FALSE(team::ground_target(f.team, NOW, f.over_land(1000, 1000, 150), f.world));
}

}  // namespace
