// Team think allocates nothing after its first think with traces off: its lists, sets and ride plan keep their
// room in the side's Team. The program's global allocator counts (counting_new.cpp).
#include <gtest/gtest.h>

#include "support/counting_new.h"
#include "think_fixture.h"

namespace {

using namespace think_test;
using bots::Squad;

// Runs team think over a side of sixteen mates, four flags and three vehicles until its containers
// have grown, then counts the allocations of three further thinks on the same Team and unchanged
// input.
TEST(ThinkAllocations, ASecondThinkOfASettledSideAllocatesNothing) {
  constexpr uint64_t CAR = 20;
  constexpr uint64_t HELI = 30;
  constexpr uint64_t PLANE = 40;
  bots::Team team = new_side();
  bots::ThinkInput input{.flags = {flag_at(0, 0, SIDE), flag_at(800, 0, ENEMY), flag_at(0, 900, 0, 0),
                                   flag_at(-700, 100, ENEMY)},
                         .team = SIDE};
  // Rows of four mates 15 m apart, the rows 120 m apart: mate 6 stands at x 30, z 120.
  for (uint64_t p = 0; p < 16; ++p) {
    input.mates.push_back(foot(p, static_cast<float>(p % 4) * 15.0f, static_cast<float>(p / 4) * 120.0f));
    team.kits[p] = p % 5;
  }
  input.mates[15] = seated(15, HELI, 500, 0);
  input.vehicles = {vehicle(CAR, VehicleKind::Car, -30, 5), vehicle(HELI, VehicleKind::Helicopter, 500, 0, {1, 2}),
                    vehicle(PLANE, VehicleKind::Plane, 40, 0, {0})};
  team.contacts = {bots::Contact{.time = 1, .id = 70, .position = {5, 0, 5}},
                   bots::Contact{.time = 2, .id = 71, .position = {790, 0, 30}}};
  team.picture.stamps = {{1, 0}, {2, 3}};
  const FlatWorld world;
  think::team_think(team, 4, input, world, false);
  think::team_think(team, 8, input, world, false);
  // A count of zero would mean little if the thinks had produced no squads or orders.
  ASSERT_FALSE(team.squads.empty());
  ASSERT_FALSE(team.orders.empty());
  for (double now : {12.0, 16.0, 20.0}) {
    // The count is taken before the check, so what gtest itself allocates stays out of it.
    const uint64_t made = counting_new::allocations_of([&] { think::team_think(team, now, input, world, false); });
    EXPECT_EQ(made, 0u) << now;
  }
}

}  // namespace
