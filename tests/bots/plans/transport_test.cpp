// The transport choice over a world of test answers: helicopter against walking and driving, boats across water,
// a plane for a flag the ground cannot reach, the vehicle classes at their limits, and the landing spot.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "bots/plans/transport.h"

namespace {

using bots::Connected;
using bots::FlagInfo;
using bots::VehicleKind;
using bots::VehicleRecord;
using bots::Vec3;
using trip::AirMode;
using trip::Failure;
using trip::TravelKind;
using trip::Trip;
using trip::TripQuery;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A level of fixed answers: flat ground at 10 m over water at 0, open sky, and the connection, water crossing and
// route cost a case sets.
class TestWorld final : public bots::WorldView {
 public:
  Connected connected = Connected::Yes;
  bool water = false;
  std::optional<float> cost;
  float height = 10;
  bool open = true;

  Connected nav_connected(Vec3, Vec3 b, float radius) const override {
    return connected_to ? connected_to(b, radius) : connected;
  }
  bool crosses_water(Vec3, Vec3) const override { return water; }
  float ground(float x, float z) const override { return ground_at ? ground_at(x, z) : height; }
  float water_level() const override { return 0; }
  bool open_above(float, float, float) const override { return open; }
  std::optional<float> route_cost(Vec3, Vec3, float) const override { return cost; }
  void route(Vec3, Vec3, float, float, std::vector<Vec3>& way) const override { way.clear(); }

  float (*ground_at)(float, float) = nullptr;  // a case's own terrain
  Connected (*connected_to)(Vec3, float) = nullptr;  // a case's own answer for each place asked about
};

VehicleRecord vehicle(uint64_t row, VehicleKind kind, Vec3 at, uint64_t seat_count, float health = 1, float size = 10) {
  VehicleRecord v{.row = row, .seat_count = seat_count, .position = at, .health = health, .size = size, .kind = kind};
  for (uint64_t s = 0; s < seat_count; ++s) v.open_seats.push_back(s);
  v.seats = v.open_seats.size();
  return v;
}

FlagInfo goal_at(Vec3 at, uint8_t reachable = 1, float radius = 30) {
  return FlagInfo{.position = at, .owner = 2, .radius = radius, .in_play = 1, .reachable = reachable};
}

TripQuery query_for(const FlagInfo& goal, std::span<const VehicleRecord> vehicles, bool air_competes = false) {
  return TripQuery{.goal = goal, .vehicles = vehicles, .now = 100, .flag = 2, .start = {0, 10, 0},
                   .air_competes = air_competes};
}

std::vector<TravelKind> travels(const Trip& trip) {
  std::vector<TravelKind> out;
  for (const trip::Leg& leg : trip.legs) out.push_back(leg.travel);
  return out;
}

TEST(ChooseLegs, AHelicopterBeatsAWalkOf577SecondsWithAFlightOf171) {
  // Leader at the origin, goal 2000 m away, the helicopter 100 m from the leader and 2000 m from the goal.
  const Vec3 heli{2.5f, 10, std::sqrt(10000.0f - 6.25f)};
  const std::vector<VehicleRecord> vehicles = {vehicle(7, VehicleKind::Helicopter, heli, 3)};
  TestWorld world;
  const TripQuery q = query_for(goal_at({2000, 10, 0}), vehicles, true);
  EXPECT_NEAR(trip::ground_seconds(q, q.goal.position, world), 2000 * 1.3 / 4.5, 0.01);
  const auto trip = trip::choose_legs(q, world);
  ASSERT_TRUE(trip);
  EXPECT_EQ(travels(*trip), (std::vector<TravelKind>{TravelKind::Air, TravelKind::Ground}));
  EXPECT_EQ(trip->legs[0].vehicle, 7u);
  EXPECT_EQ(trip->legs[0].mode, AirMode::Rotor);
  EXPECT_NEAR(trip->legs[0].deadline, 100 + 20 + 25, 1e-3);
  EXPECT_EQ(trip->legs[1].target, q.goal.position);
  EXPECT_EQ(trip->legs[1].deadline, trip::NO_DEADLINE);
  EXPECT_EQ(trip->target, 2u);
  EXPECT_EQ(trip->leg_started_at, 100.0);
  // Without air_competes the same squad walks.
  const auto walk = trip::choose_legs(query_for(goal_at({2000, 10, 0}), vehicles, false), world);
  EXPECT_EQ(travels(*walk), (std::vector<TravelKind>{TravelKind::Ground}));
}

TEST(ChooseLegs, AFlightOf93SecondsBeatsWalking144ButNotDriving80) {
  // Goal 500 m away, a helicopter at the leader's own position.
  std::vector<VehicleRecord> vehicles = {vehicle(3, VehicleKind::Helicopter, {0, 10, 0}, 3)};
  TestWorld world;
  TripQuery q = query_for(goal_at({0, 10, 500}), vehicles, true);
  EXPECT_NEAR(trip::ground_seconds(q, q.goal.position, world), 650 / 4.5, 1e-3);
  EXPECT_EQ(travels(*trip::choose_legs(q, world)), (std::vector<TravelKind>{TravelKind::Air, TravelKind::Ground}));

  vehicles.push_back(vehicle(9, VehicleKind::Car, {40, 10, 0}, 4, 0.5f));
  q = query_for(goal_at({0, 10, 500}), vehicles, true);
  EXPECT_NEAR(trip::ground_seconds(q, q.goal.position, world), 650 / 10.0 + 15, 1e-3);
  EXPECT_EQ(travels(*trip::choose_legs(q, world)), (std::vector<TravelKind>{TravelKind::Ground}));

  // The car does not count when taken, at 50 m, with health 0.3, or without an open seat.
  struct Case {
    const char* name;
    VehicleRecord car;
    bool taken;
  };
  VehicleRecord full = vehicle(9, VehicleKind::Car, {40, 10, 0}, 4);
  full.open_seats.clear();
  const Case cases[] = {
      {"taken", vehicle(9, VehicleKind::Car, {40, 10, 0}, 4), true},
      {"at 50 m", vehicle(9, VehicleKind::Car, {50, 10, 0}, 4), false},
      {"health 0.3", vehicle(9, VehicleKind::Tank, {40, 10, 0}, 4, 0.3f), false},
      {"one seat", vehicle(9, VehicleKind::Car, {40, 10, 0}, 1), false},
      {"no open seat", full, false},
      {"a ship", vehicle(9, VehicleKind::Ship, {40, 10, 0}, 4), false},
  };
  for (const Case& c : cases) {
    const std::vector<VehicleRecord> list = {vehicles[0], c.car};
    const std::vector<uint64_t> taken = {9};
    TripQuery cq = query_for(goal_at({0, 10, 500}), list, true);
    if (c.taken) cq.taken = taken;
    EXPECT_NEAR(trip::ground_seconds(cq, cq.goal.position, world), 650 / 4.5, 1e-3) << c.name;
  }
}

TEST(GroundSeconds, AKnownRouteCostCountsAtLeastTheStraightLine) {
  TestWorld world;
  const TripQuery q = query_for(goal_at({0, 10, 500}), {});
  world.cost = 900;
  EXPECT_NEAR(trip::ground_seconds(q, q.goal.position, world), 900 / 4.5, 1e-3);
  world.cost = 100;
  EXPECT_NEAR(trip::ground_seconds(q, q.goal.position, world), 500 / 4.5, 1e-3);
  TripQuery lost = q;
  lost.start = {NaN, 0, 0};
  EXPECT_NEAR(trip::ground_seconds(lost, q.goal.position, world), 100 / 4.5, 1e-3);
}

TEST(ChooseLegs, AFlagTheGroundCannotReachTakesAPlaneFromRadius40) {
  const std::vector<VehicleRecord> vehicles = {vehicle(5, VehicleKind::Plane, {0, 10, 200}, 2)};
  TestWorld world;
  const struct {
    float radius;
    bool plane;
  } cases[] = {{39, false}, {std::nextafter(40.0f, 0.0f), false}, {40, true}, {300, true}};
  for (const auto& c : cases) {
    const auto trip = trip::choose_legs(query_for(goal_at({0, 300, 900}, 0, c.radius), vehicles), world);
    EXPECT_EQ(trip.has_value(), c.plane) << c.radius;
    if (!trip) continue;
    EXPECT_EQ(travels(*trip), (std::vector<TravelKind>{TravelKind::Air, TravelKind::Ground}));
    EXPECT_EQ(trip->legs[0].mode, AirMode::Plane);
    EXPECT_EQ(trip->legs[0].target, (Vec3{0, 300, 900}));
    EXPECT_DOUBLE_EQ(trip->legs[0].deadline, 100 + 20 + 50);
  }
  // A helicopter serves it first, aimed at the flag itself (no landing spot for a flag out of reach).
  const std::vector<VehicleRecord> with_heli = {vehicles[0], vehicle(6, VehicleKind::Airship, {0, 10, 250}, 3)};
  const auto trip = trip::choose_legs(query_for(goal_at({0, 300, 900}, 0, 10), with_heli), world);
  ASSERT_TRUE(trip);
  EXPECT_EQ(trip->legs[0].vehicle, 6u);
  EXPECT_EQ(trip->legs[0].target, (Vec3{0, 300, 900}));
  // An Air failure bars both.
  const std::vector<Failure> failed = {{.flag = 2, .until = 160, .travel = TravelKind::Air}};
  TripQuery barred = query_for(goal_at({0, 300, 900}, 0, 100), with_heli);
  barred.failures = failed;
  EXPECT_FALSE(trip::choose_legs(barred, world));
}

TEST(ChooseLegs, AcrossWaterTheNearestBoatAndOnEqualDistancesTheLowerId) {
  const std::vector<VehicleRecord> vehicles = {vehicle(9, VehicleKind::Ship, {100, 0, 0}, 2, 1, 25),
                                               vehicle(4, VehicleKind::Ship, {0, 0, 100}, 2, 1, 25),
                                               vehicle(2, VehicleKind::Ship, {0, 0, 50}, 2, 1, 25.5f)};
  TestWorld world;
  world.connected_to = [](Vec3 b, float) { return b.z == 1500 ? Connected::No : Connected::Yes; };
  world.water = true;
  const auto trip = trip::choose_legs(query_for(goal_at({0, 10, 1500}), vehicles), world);
  ASSERT_TRUE(trip);
  EXPECT_EQ(travels(*trip), (std::vector<TravelKind>{TravelKind::Boat, TravelKind::Ground}));
  EXPECT_EQ(trip->legs[0].vehicle, 4u);
  EXPECT_EQ(trip->legs[0].mode, AirMode::None);
  EXPECT_EQ(trip->legs[0].target, (Vec3{0, 10, 1500}));
  EXPECT_DOUBLE_EQ(trip->legs[0].deadline, 100 + 20 + 25);
  // Without water to cross, or with a Boat failure in force, no boat: a walk (no aircraft either).
  world.water = false;
  EXPECT_EQ(travels(*trip::choose_legs(query_for(goal_at({0, 10, 1500}), vehicles), world)),
            (std::vector<TravelKind>{TravelKind::Ground}));
}

// Only a boat the leader can walk to is offered: one whose ground the view joins to his, within its size and 6 m.
// A nearer boat on the far shore, or one the view cannot tell about, is passed over for a farther one on his side;
// with none on his side the squad walks (there is no aircraft here).
TEST(ChooseLegs, OnlyABoatTheLeaderCanWalkToIsOffered) {
  const std::vector<VehicleRecord> vehicles = {vehicle(3, VehicleKind::Ship, {0, 0, 60}, 2, 1, 8),
                                               vehicle(5, VehicleKind::Ship, {0, 0, 200}, 2, 1, 8)};
  struct Case {
    const char* name;
    Connected (*connected_to)(Vec3, float);
    std::vector<TravelKind> travels;
    uint64_t boat;
  };
  const std::vector<Case> cases{
      {"both on his side",
       [](Vec3 b, float) { return b.z == 1500 ? Connected::No : Connected::Yes; },
       {TravelKind::Boat, TravelKind::Ground}, 3},
      {"the nearer on the far shore",
       [](Vec3 b, float) { return b.z == 200 ? Connected::Yes : Connected::No; },
       {TravelKind::Boat, TravelKind::Ground}, 5},
      {"the nearer out of the view's knowledge",
       [](Vec3 b, float) { return b.z == 200 ? Connected::Yes : b.z == 60 ? Connected::CannotTell : Connected::No; },
       {TravelKind::Boat, TravelKind::Ground}, 5},
      {"asked within the boat's size and 6 m",
       [](Vec3 b, float r) { return b.z == 1500 || r < 14 ? Connected::No : Connected::Yes; },
       {TravelKind::Boat, TravelKind::Ground}, 3},
      {"none on his side", [](Vec3, float) { return Connected::No; }, {TravelKind::Ground}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world;
    world.connected_to = c.connected_to;
    world.water = true;
    const auto trip = trip::choose_legs(query_for(goal_at({0, 10, 1500}), vehicles), world);
    ASSERT_TRUE(trip);
    EXPECT_EQ(travels(*trip), c.travels);
    EXPECT_EQ(trip->legs[0].vehicle, c.boat);
  }
}

// The same for aircraft: a helicopter on ground the leader cannot walk to (an island across the water) is passed
// over for a farther one on his side, and with none there for the plane, and with no aircraft to walk to, nothing.
TEST(ChooseLegs, OnlyAnAircraftTheLeaderCanWalkToIsOffered) {
  const std::vector<VehicleRecord> vehicles = {vehicle(6, VehicleKind::Helicopter, {0, 0, 80}, 4),
                                               vehicle(7, VehicleKind::Helicopter, {0, 0, 150}, 4),
                                               vehicle(8, VehicleKind::Plane, {0, 0, 250}, 2)};
  struct Case {
    const char* name;
    Connected (*connected_to)(Vec3, float);
    std::optional<uint64_t> vehicle;
  };
  const std::vector<Case> cases{
      {"both helicopters on his side", [](Vec3, float) { return Connected::Yes; }, 6},
      {"the nearer on an island", [](Vec3 b, float) { return b.z == 80 ? Connected::No : Connected::Yes; }, 7},
      {"only the plane on his side", [](Vec3 b, float) { return b.z == 250 ? Connected::Yes : Connected::No; }, 8},
      {"none on his side", [](Vec3, float) { return Connected::No; }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world;
    world.connected_to = c.connected_to;
    const auto trip = trip::choose_legs(query_for(goal_at({0, 10, 1500}, 0, 40), vehicles), world);
    ASSERT_EQ(trip.has_value(), c.vehicle.has_value());
    if (trip) {
      EXPECT_EQ(trip->legs[0].travel, TravelKind::Air);
      EXPECT_EQ(trip->legs[0].vehicle, *c.vehicle);
    }
  }
}

TEST(VehicleFilters, TheClassesAtTheirLimits) {
  struct Case {
    const char* name;
    VehicleRecord v;
    bool boat, plane, rotor;
  };
  VehicleRecord restricted = vehicle(1, VehicleKind::Plane, {}, 2);
  restricted.view_byte = 1;
  VehicleRecord full_heli = vehicle(1, VehicleKind::Helicopter, {}, 3);
  full_heli.open_seats.clear();
  const Case cases[] = {
      {"ship extent 25", vehicle(1, VehicleKind::Ship, {}, 2, 1, 25), true, false, false},
      {"ship extent 25.5", vehicle(1, VehicleKind::Ship, {}, 2, 1, 25.5f), false, false, false},
      {"ship health 0.3", vehicle(1, VehicleKind::Ship, {}, 2, 0.3f), false, false, false},
      {"ship one seat", vehicle(1, VehicleKind::Ship, {}, 1), false, false, false},
      {"submarine", vehicle(1, VehicleKind::Submarine, {}, 2), false, false, false},
      {"plane two seats", vehicle(1, VehicleKind::Plane, {}, 2), false, true, false},
      {"plane health 0.5", vehicle(1, VehicleKind::Plane, {}, 2, 0.5f), false, false, false},
      {"plane restricted", restricted, false, false, false},
      {"helicopter two seats", vehicle(1, VehicleKind::Helicopter, {}, 2), false, false, false},
      {"helicopter three seats", vehicle(1, VehicleKind::Helicopter, {}, 3), false, false, true},
      {"airship three seats", vehicle(1, VehicleKind::Airship, {}, 3), false, false, true},
      {"helicopter full", full_heli, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trip::boat_filter(c.v), c.boat) << c.name;
    EXPECT_EQ(trip::plane_filter(c.v), c.plane) << c.name;
    EXPECT_EQ(trip::rotor_filter(c.v), c.rotor) << c.name;
  }
}

TEST(NearestVehicle, TakenAndFarVehiclesAreNotOffered) {
  const std::vector<VehicleRecord> vehicles = {vehicle(1, VehicleKind::Ship, {299.9f, 0, 0}, 2),
                                               vehicle(2, VehicleKind::Ship, {300, 0, 0}, 2),
                                               vehicle(3, VehicleKind::Ship, {10, 0, 0}, 2),
                                               vehicle(4, VehicleKind::Ship, {NaN, 0, 0}, 2)};
  const std::vector<uint64_t> taken = {3};
  TripQuery q = query_for(goal_at({}), vehicles);
  q.taken = taken;
  const VehicleRecord* v = trip::nearest_vehicle(vehicles, trip::boat_filter, q);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->row, 1u);
  EXPECT_EQ(trip::nearest_vehicle({}, trip::boat_filter, q), nullptr);
}

TEST(ChooseLegs, AGroundFailureOnAConnectedFlagWithNoWaterOrAircraftGivesNoTrip) {
  TestWorld world;
  const std::vector<Failure> failures = {{.flag = 2, .until = 160, .travel = TravelKind::Ground}};
  TripQuery q = query_for(goal_at({0, 10, 800}), {});
  q.failures = failures;
  EXPECT_FALSE(trip::choose_legs(q, world));
  // A failure that ran out (until = now) or was for another flag does not count.
  const std::vector<Failure> old = {{.flag = 2, .until = 100, .travel = TravelKind::Ground},
                                    {.flag = 1, .until = 900, .travel = TravelKind::Ground}};
  q.failures = old;
  EXPECT_EQ(travels(*trip::choose_legs(q, world)), (std::vector<TravelKind>{TravelKind::Ground}));
  // Not connected and nothing at hand: a walk all the same.
  world.connected = Connected::No;
  EXPECT_EQ(travels(*trip::choose_legs(query_for(goal_at({0, 10, 800}), {}), world)),
            (std::vector<TravelKind>{TravelKind::Ground}));
}

TEST(LandingPoint, WithoutASpotFortyFiveMetresFromTheGoalTowardTheAircraft) {
  TestWorld world;
  world.open = false;
  const Vec3 spot = trip::landing_point({100, 33, 100}, {100, 80, 400}, {}, world);
  EXPECT_FLOAT_EQ(spot.x, 100);
  EXPECT_FLOAT_EQ(spot.y, 33);
  EXPECT_FLOAT_EQ(spot.z, 145);
  // Open flat ground: 60 m toward the aircraft, at the ground's height.
  world.open = true;
  const Vec3 open = trip::landing_point({100, 33, 100}, {100, 80, 400}, {}, world);
  EXPECT_NEAR(open.x, 100, 1e-3);
  EXPECT_FLOAT_EQ(open.y, 10);
  EXPECT_NEAR(open.z, 160, 1e-3);
  // An enemy report at that spot turns the landing elsewhere; ground under the water floor or without terrain
  // is never chosen.
  const std::vector<Vec3> reports = {{100, 0, 160}};
  const Vec3 away = trip::landing_point({100, 33, 100}, {100, 80, 400}, reports, world);
  EXPECT_GT(std::hypot(away.x - 100, away.z - 160), 60.0f);
  world.ground_at = [](float, float z) { return z > 130 ? -bots::MAX_FLOAT : 0.4f; };
  const Vec3 none = trip::landing_point({100, 33, 100}, {100, 80, 400}, {}, world);
  EXPECT_FLOAT_EQ(none.z, 145);
}

TEST(ChooseLegs, NaNPositionsAndGoneVehiclesAnswer) {
  TestWorld world;
  world.connected = Connected::No;
  world.water = true;
  const std::vector<VehicleRecord> vehicles = {vehicle(1, VehicleKind::Ship, {NaN, NaN, NaN}, 2),
                                               vehicle(2, VehicleKind::Helicopter, {NaN, 0, 0}, 3)};
  TripQuery q = query_for(goal_at({NaN, NaN, NaN}), vehicles, true);
  q.start = {NaN, 0, NaN};
  const auto trip = trip::choose_legs(q, world);
  ASSERT_TRUE(trip);
  EXPECT_EQ(travels(*trip), (std::vector<TravelKind>{TravelKind::Ground}));
  world.connected = Connected::CannotTell;
  EXPECT_TRUE(trip::choose_legs(q, world));
}

}  // namespace
