// The air wing's aircraft test at its edges (a three-seat helicopter at health 0.6 and 0.5, a plane 8.5 m up over
// dry terrain, over water, under thrust and where there is no terrain, aircraft held by trips, rides or pilots),
// the offer order by row, the nearer of two pilots, and the members on foot that the wing trace lists.
#include <gtest/gtest.h>

#include <compare>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bots/plans/wing.h"

namespace {

using bots::Mate;
using bots::Role;
using bots::RoleTag;
using bots::Vec3;
using bots::VehicleKind;
using bots::VehicleRecord;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float GROUND_Y = 10;
// At exactly this x there is no terrain either, since ground() asks for a smaller x.
constexpr float NO_TERRAIN_X = 5000;  // beyond this the view has no terrain

// Flat, dry ground at height 10, with the water at 0. The aircraft tests turn on the ground and
// water answers; the routing methods only have to exist and find nothing.
class StepWorld final : public bots::WorldView {
 public:
  bots::Connected nav_connected(Vec3, Vec3, float) const override { return bots::Connected::CannotTell; }
  bool crosses_water(Vec3, Vec3) const override { return false; }
  // The lowest float value is the sign for no terrain. A height taken from it would be enormous,
  // so code that uses the answer has to look for this value first.
  float ground(float x, float) const override { return x < NO_TERRAIN_X ? GROUND_Y : -bots::MAX_FLOAT; }
  float water_level() const override { return 0; }
  bool open_above(float, float, float) const override { return true; }
  std::optional<float> route_cost(Vec3, Vec3, float) const override { return std::nullopt; }
  void route(Vec3, Vec3, float, float, std::vector<Vec3>& way) const override { way.clear(); }
};

// seats is taken from the open list so that the two cannot disagree, while seat_count stays at 4.
// By default the aircraft stands right on the ground at height 10.
VehicleRecord aircraft(VehicleKind kind, uint64_t row, std::vector<uint64_t> open, float health,
                       Vec3 at = {100, GROUND_Y, 100}) {
  return VehicleRecord{.open_seats = open, .row = row, .seats = open.size(), .seat_count = 4, .position = at,
                       .health = health, .kind = kind};
}

TEST(WingEligible, TheWingTakesGroundedPlanesAndSmallHelicoptersNobodyHolds) {
  struct Case {
    std::string name;
    VehicleRecord v;
    bool offered = false;
  };
  // The plane's y is 18.5 over ground at 10. The copies below change one thing each, so each shows
  // whether that one thing lifts the height limit.
  VehicleRecord high = aircraft(VehicleKind::Plane, 4, {0, 1}, 1, {100, GROUND_Y + 8.5f, 100});
  VehicleRecord low = high;
  // y 18 is exactly 8 m up and still counts as grounded, so the limit itself is included.
  low.position.y = GROUND_Y + 8;
  VehicleRecord over_water = high;
  over_water.on_water = 1;
  VehicleRecord thrusting = high;
  thrusting.thrust = 1;
  VehicleRecord no_terrain = high;
  // x 5010 is past the edge of the terrain. The plane is offered although no ground is found below
  // it, so missing terrain is not read as a great height.
  no_terrain.position.x = NO_TERRAIN_X + 10;
  VehicleRecord restricted = aircraft(VehicleKind::Plane, 4, {0, 1}, 1);
  // This plane stands on the ground with full health and seat 0 free, so the byte alone keeps it
  // out.
  restricted.view_byte = 2;
  // A value that is not a number goes two ways: as a height it does not count as too high, so the
  // plane is offered, but as a health it does not count as enough, so the plane is refused.
  // Turning either comparison round would change that. Health must be above 0.5, as 0.5 itself is
  // refused. A helicopter with three or more free seats is refused at every health tried.
  const std::vector<Case> cases = {
      {"a helicopter of 3 free seats at health 0.6", aircraft(VehicleKind::Helicopter, 4, {0, 1, 2}, 0.6f), false},
      {"a helicopter of 3 free seats at health 0.5", aircraft(VehicleKind::Helicopter, 4, {0, 1, 2}, 0.5f), false},
      {"a helicopter of 3 free seats at health 0.4", aircraft(VehicleKind::Helicopter, 4, {0, 1, 2}, 0.4f), false},
      {"a helicopter of 2 free seats at health 0.8", aircraft(VehicleKind::Helicopter, 4, {0, 1}, 0.8f), true},
      {"a helicopter of 4 free seats at health 0.8", aircraft(VehicleKind::Helicopter, 4, {0, 1, 2, 3}, 0.8f),
       false},
      {"a plane 8.5 m above dry terrain", high, false},
      {"a plane 8 m above dry terrain", low, true},
      {"a plane 8.5 m up over water", over_water, true},
      {"a plane 8.5 m up under thrust", thrusting, true},
      {"a plane above a spot without terrain", no_terrain, true},
      {"a plane at a NaN height", aircraft(VehicleKind::Plane, 4, {0}, 1, {100, NaN, 100}), true},
      {"a plane whose weapons are restricted", restricted, false},
      {"a plane whose seat 0 is taken", aircraft(VehicleKind::Plane, 4, {1}, 1), false},
      {"a plane at health 0.5", aircraft(VehicleKind::Plane, 4, {0}, 0.5f), false},
      {"a plane at a NaN health", aircraft(VehicleKind::Plane, 4, {0}, NaN), false},
      {"an airship", aircraft(VehicleKind::Airship, 4, {0}, 1), false},
      {"a car", aircraft(VehicleKind::Car, 4, {0, 1}, 1), false},
      {"a plane a trip rides", aircraft(VehicleKind::Plane, 11, {0}, 1), false},
      {"a plane a ride holds", aircraft(VehicleKind::Plane, 12, {0}, 1), false},
      {"a plane the wing has claimed", aircraft(VehicleKind::Plane, 13, {0}, 1), false},
  };
  const StepWorld world;
  // Rows 11, 12 and 13 are each held in just one of the three ways, and the other cases use row 4,
  // which nobody holds. Each kind of hold is thus tested by itself.
  const std::set<uint64_t> trips = {11}, plans = {12};
  const team::Claims pilots = {{13, {.id = 2, .time = 99}}};
  for (const Case& c : cases) EXPECT_EQ(think::wing_eligible(c.v, world, trips, plans, pilots), c.offered) << c.name;
}

TEST(WingCandidates, AircraftAreOfferedByAscendingRow) {
  const std::vector<VehicleRecord> vehicles = {
      aircraft(VehicleKind::Plane, 7, {0}, 1), aircraft(VehicleKind::Car, 2, {0}, 1),
      aircraft(VehicleKind::Helicopter, 5, {0, 1}, 1), aircraft(VehicleKind::Plane, 4, {0}, 1),
      aircraft(VehicleKind::Plane, 6, {0}, 1)};
  const team::Claims pilots = {{6, {.id = 1, .time = 50}}};
  // The result points into vehicles, which must therefore outlive it and stay unchanged in size.
  std::vector<const VehicleRecord*> out;
  think::wing_candidates(vehicles, StepWorld{}, {}, {}, pilots, out);
  std::vector<uint64_t> rows;
  for (const VehicleRecord* v : out) rows.push_back(v->row);
  // The records come in as 7, 2, 5, 4, 6. The car at 2 and the claimed plane at 6 drop out, and
  // the rest are sorted by row, whatever their order in the list.
  EXPECT_EQ(rows, (std::vector<uint64_t>{4, 5, 7}));
}

TEST(WingPilots, TheNearerMateWinsAndEqualDistancesGoToTheLowerId) {
  const VehicleRecord plane = aircraft(VehicleKind::Plane, 4, {0}, 1, {0, 0, 0});
  const Mate a{.player = 9, .position = {30, 0, 40}};    // 50 m
  const Mate b{.player = 3, .position = {-40, 0, 30}};   // 50 m
  const Mate c{.player = 1, .position = {50, 0, 0.5f}};  // a little farther
  const Mate lost{.player = 0, .position = {NaN, 0, 0}};
  EXPECT_EQ(think::nearer_unit(plane, b, a), std::strong_ordering::less);
  EXPECT_EQ(think::nearer_unit(plane, a, b), std::strong_ordering::greater);
  // c is at about 50.0025 m and has the lower id. Were distances rounded to whole metres, the two
  // would tie and c would win, so the comparison has to use the exact distance.
  EXPECT_EQ(think::nearer_unit(plane, a, c), std::strong_ordering::less);
  // The lost mate has id 0, the lowest of them, so he comes last because of his distance and not
  // through the rule for ties.
  EXPECT_EQ(think::nearer_unit(plane, c, lost), std::strong_ordering::less);  // NaN last
  EXPECT_EQ(think::nearer_unit(plane, a, a), std::strong_ordering::equal);
}

TEST(WingTrace, MembersOnFootNearerThan600WholeMetresAreListedWithTheirRoles) {
  const VehicleRecord plane = aircraft(VehicleKind::Plane, 4, {0}, 1, {0, 0, 0});
  // Metres are cut off, not rounded: 599.9 becomes 599 and stays under 600. Player 2 is at
  // distance 0, so only his riding leaves him out. Player 5 is 5 m away on the ground plane by 3
  // and 4, and his height of 50 m is not counted.
  const std::vector<Mate> mates = {
      {.player = 1, .position = {599.9f, 0, 0}},                      // 599 m
      {.in_vehicle = 1, .vehicle = 2, .player = 2, .position = {}},   // riding
      {.player = 3, .position = {600, 0, 0}},                         // 600 m: left out
      {.player = 4, .position = {NaN, 0, 0}},                         // NaN counts as 0
      {.player = 5, .position = {-3, 50, 4}},
  };
  const std::map<uint64_t, Role> orders = {{1, {.tag = RoleTag::Follow, .id = 5}}, {5, {.tag = RoleTag::Leader}}};
  // A mate without an order gives no role. He must still be listed, as player 4 is, with the role
  // left empty.
  const auto role_of = [&](uint64_t p) -> std::optional<Role> {
    const auto it = orders.find(p);
    if (it == orders.end()) return std::nullopt;
    return it->second;
  };
  std::vector<think::FootNear> out;
  think::foot_near_aircraft(mates, plane, role_of, out);
  const std::vector<think::FootNear> expected = {
      {.player = 1, .metres = 599, .role = Role{.tag = RoleTag::Follow, .id = 5}},
      {.player = 4, .metres = 0, .role = std::nullopt},
      {.player = 5, .metres = 5, .role = Role{.tag = RoleTag::Leader}},
  };
  EXPECT_EQ(out, expected);
}

}  // namespace
