// The trips step at its edges: a dead leader's trip dropped, a squad on board given another flag, a walk kept,
// the landing moved away from a sighting 39 m from it (once), a boat leg that fails and is planned anew at once,
// a seated leader whose walk failed, and failures that run out exactly now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bots/team/trips.h"
#include "think_fixture.h"

namespace {

using namespace think_test;
using bots::Squad;
using trip::TravelKind;

constexpr double NOW = 100;
constexpr uint64_t HELI = 30;
constexpr uint64_t BOAT = 31;
constexpr uint64_t CAR = 32;

struct Trips {
  bots::Team team = new_side();
  bots::ThinkInput input{.team = SIDE};
  std::string trace;

  void run(double now = NOW) {
    const FlatWorld world;
    think::squad_trips(team, now, think::view_of(input), world, team.think_scratch.trips, &trace);
  }
  Squad& squad() { return team.squads[0]; }
};

trip::Trip flight(uint64_t target, trip::AirMode mode, Vec3 landing) {
  trip::Trip t{.target = target};
  t.legs.push({.travel = TravelKind::Air, .vehicle = HELI, .mode = mode, .target = landing, .deadline = 1000});
  t.legs.push({.travel = TravelKind::Ground, .target = {0, 0, 0}});
  return t;
}

TEST(SquadTrips, ASquadWhoseLeaderDiedLosesItsTrip) {
  Trips t;
  t.input.flags = {flag_at(0, 0, ENEMY)};
  t.input.mates = {foot(2, 0, 0)};
  t.team.squads = {Squad{.leader = 1, .members = {2}, .goal = bots::flag_goal(0),
                         .trip = trip::new_trip(0, {0, 0, 0}, 50)}};
  t.run();
  EXPECT_FALSE(t.squad().trip);
}

TEST(SquadTrips, ASquadOnBoardGivenAnotherFlagKeepsItsTripWithTheNewTarget) {
  for (trip::AirMode mode : {trip::AirMode::Plane, trip::AirMode::Rotor}) {
    Trips t;
    t.input.flags = {flag_at(0, 0), flag_at(1, 0), flag_at(2, 0), flag_at(3000, 0, ENEMY), flag_at(4, 0),
                     flag_at(500, 500, ENEMY)};
    t.input.mates = {seated(1, HELI, 1000, 0)};
    t.input.vehicles = {vehicle(HELI, VehicleKind::Helicopter, 1000, 0, {1, 2})};
    trip::Trip flying = flight(3, mode, {2950, 0, 0});
    flying.boarded_at = 90;
    t.team.squads = {Squad{.leader = 1, .goal = bots::flag_goal(5), .trip = flying}};
    t.run();
    ASSERT_TRUE(t.squad().trip);
    // Only a plane's leg (mode 2) is kept on board; a helicopter's trip is planned anew toward flag 5.
    EXPECT_EQ(t.squad().trip->target, 5u);
    EXPECT_EQ(t.squad().trip->legs.size() == 2 && t.squad().trip->legs[0].vehicle == HELI,
              mode == trip::AirMode::Plane);
  }
}

TEST(SquadTrips, AWalkingSquadKeepsWalkingWhileNothingElseCanBePlanned) {
  Trips t;
  t.input.flags = {flag_at(400, 0, ENEMY)};
  t.input.mates = {foot(1, 0, 0)};
  const trip::Trip walk = trip::new_trip(0, {400, 0, 0}, 50);
  t.team.squads = {Squad{.leader = 1, .goal = bots::flag_goal(0), .trip = walk}};
  t.run();
  ASSERT_TRUE(t.squad().trip);
  EXPECT_EQ(t.squad().trip->leg_started_at, 50.0);
  EXPECT_TRUE(t.squad().avoid.empty());
}

TEST(SquadTrips, ABoardedLandingNearARecentSightingIsMovedOnce) {
  Trips t;
  t.input.flags = {flag_at(0, 0, ENEMY)};
  t.input.mates = {seated(1, HELI, 310, 0)};
  t.input.vehicles = {vehicle(HELI, VehicleKind::Helicopter, 310, 0, {1, 2}, 1.0f, 40)};
  trip::Trip flying = flight(0, trip::AirMode::Rotor, {10, 0, 0});
  flying.boarded_at = 95;
  t.team.squads = {Squad{.leader = 1, .goal = bots::flag_goal(0), .trip = flying}};
  t.team.contacts = {bots::Contact{.time = NOW - 5, .id = 60, .position = {10, 0, 39}}};
  t.run();
  ASSERT_TRUE(t.squad().trip);
  const Vec3 moved = t.squad().trip->legs[0].target;
  EXPECT_TRUE(t.squad().trip->landing_moved);
  EXPECT_GT(split::ground_distance(moved, {10, 0, 0}), 1.0f);
  EXPECT_NE(t.trace.find("t=100 team 1 squad 1 lands elsewhere: [10, 0, 0] -> "), std::string::npos) << t.trace;

  // A sighting at the new point does not move it again.
  t.team.contacts.push_back(bots::Contact{.time = NOW + 3, .id = 61, .position = moved});
  t.trace.clear();
  t.run(NOW + 4);
  ASSERT_TRUE(t.squad().trip);
  EXPECT_EQ(t.squad().trip->legs[0].target, moved);
  EXPECT_EQ(t.trace.find("lands elsewhere"), std::string::npos);
}

TEST(SquadTrips, TheLandingStaysWhenTheSightingIsOldFarOrTheFlagUnreachable) {
  struct Case { const char* name; double age; float z; float vehicle_x; uint8_t reachable; };
  const Case cases[] = {
      {"sighting report_s old", 10, 39, 310, 1},
      {"sighting 40 m away", 5, 40, 310, 1},
      {"aircraft 350 m away", 5, 39, 360, 1},
      {"flag not reachable", 5, 39, 310, 0},
  };
  for (const Case& c : cases) {
    Trips t;
    t.input.flags = {flag_at(0, 0, ENEMY, c.reachable)};
    t.input.mates = {seated(1, HELI, c.vehicle_x, 0)};
    t.input.vehicles = {vehicle(HELI, VehicleKind::Helicopter, c.vehicle_x, 0, {1, 2}, 1.0f, 40)};
    trip::Trip flying = flight(0, trip::AirMode::Rotor, {10, 0, 0});
    flying.boarded_at = 95;
    t.team.squads = {Squad{.leader = 1, .goal = bots::flag_goal(0), .trip = flying}};
    t.team.contacts = {bots::Contact{.time = NOW - c.age, .id = 60, .position = {10, 0, c.z}}};
    t.run();
    ASSERT_TRUE(t.squad().trip) << c.name;
    EXPECT_FALSE(t.squad().trip->landing_moved) << c.name;
  }
}

TEST(SquadTrips, ABoatLegThatFailsIsRecordedItsRidesDroppedAndANewTripPlanned) {
  Trips t;
  t.input.flags = {flag_at(600, 0, ENEMY)};
  t.input.mates = {foot(1, 0, 0), foot(2, 3, 0)};
  trip::Trip by_boat{.target = 0};
  by_boat.legs.push({.travel = TravelKind::Boat, .vehicle = BOAT, .target = {550, 0, 0}, .deadline = 90});
  by_boat.legs.push({.travel = TravelKind::Ground, .target = {600, 0, 0}});
  t.team.squads = {Squad{.leader = 1, .members = {2}, .goal = bots::flag_goal(0), .trip = by_boat,
                         .rides = {squad::Ride{.vehicle = BOAT, .driver = 1}, squad::Ride{.vehicle = CAR, .driver = 1}}}};
  t.run();  // the boat is gone from the input
  ASSERT_EQ(t.squad().failures.size(), 1u);
  EXPECT_EQ(t.squad().failures[0].flag, 0u);
  EXPECT_EQ(t.squad().failures[0].until, NOW + 60);
  EXPECT_EQ(t.squad().failures[0].travel, TravelKind::Boat);
  ASSERT_EQ(t.squad().rides.size(), 1u);
  EXPECT_EQ(t.squad().rides[0].vehicle, CAR);
  ASSERT_TRUE(t.squad().trip);
  EXPECT_EQ(t.squad().trip->legs.size(), 1u);
  EXPECT_EQ(t.squad().trip->legs[0].travel, TravelKind::Ground);
  EXPECT_EQ(t.trace, "t=100 team 1 squad 1 trip to 0 failed: Boat leg 0 of [Boat(31), Ground]\n");
}

TEST(SquadTrips, ASeatedLeaderWhoseWalkFailedGetsNoTripAndAvoidsTheFlag) {
  struct Case { const char* name; double until; bool trip; };
  for (const Case& c : {Case{"failure in force", NOW + 1, false}, Case{"failure ends now", NOW, true}}) {
    Trips t;
    t.input.flags = {flag_at(600, 0, ENEMY)};
    t.input.mates = {seated(1, CAR, 0, 0)};
    t.team.squads = {Squad{.leader = 1, .goal = bots::flag_goal(0),
                           .failures = {trip::Failure{.flag = 0, .until = c.until, .travel = TravelKind::Ground}},
                           .avoid = {squad::Avoid{.flag = 0, .until = NOW + 5}, squad::Avoid{.flag = 3, .until = NOW}}}};
    t.run();
    EXPECT_EQ(t.squad().trip.has_value(), c.trip) << c.name;
    EXPECT_EQ(t.squad().failures.size(), c.trip ? 0u : 1u) << c.name;
    if (c.trip) {
      EXPECT_EQ(t.squad().trip->legs[0].target, (Vec3{0, 0, 0})) << c.name;  // stay where the leader sits
      EXPECT_EQ(t.squad().avoid, (std::vector<squad::Avoid>{{0, NOW + 5}})) << c.name;
    } else {
      EXPECT_EQ(t.squad().avoid, (std::vector<squad::Avoid>{{0, NOW + 60}})) << c.name;
    }
  }
}

}  // namespace

// A boat is the leader's to steer, so its leg is boarded only once he sits in it: a member alone in the boat, the
// leader 68 m off on foot, leaves the squad waiting to board. An aircraft's leg is boarded by whoever of the
// squad sits in it first, as its pilot is the air wing's.
TEST(SquadTrips, ABoatLegIsBoardedOnceTheLeaderSitsInTheBoat) {
  struct Case {
    const char* name;
    TravelKind travel;
    std::vector<bots::Mate> mates;
    bool boarded;
  };
  const std::vector<Case> cases{
      {"a member in the boat, the leader 68 m off", TravelKind::Boat, {foot(1, 68, 0), seated(2, BOAT, 0, 0)}, false},
      {"the leader in the boat", TravelKind::Boat, {seated(1, BOAT, 0, 0), foot(2, 5, 0)}, true},
      {"a member in the aircraft", TravelKind::Air, {foot(1, 68, 0), seated(2, BOAT, 0, 0)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trips t;
    t.input.flags = {flag_at(600, 0, ENEMY)};
    t.input.mates = c.mates;
    t.input.vehicles = {vehicle(BOAT, c.travel == TravelKind::Boat ? VehicleKind::Ship : VehicleKind::Helicopter,
                                0, 0, {1, 2, 3})};
    trip::Trip leg{.target = 0, .leg_started_at = 80};
    leg.legs.push({.travel = c.travel, .vehicle = BOAT, .target = {550, 0, 0}, .deadline = 200});
    leg.legs.push({.travel = TravelKind::Ground, .target = {600, 0, 0}});
    t.team.squads = {Squad{.leader = 1, .members = {2}, .goal = bots::flag_goal(0), .trip = leg}};
    t.run();
    ASSERT_TRUE(t.squad().trip);
    EXPECT_EQ(t.squad().trip->boarded_at.has_value(), c.boarded);
    EXPECT_EQ(t.squad().trip->leg_index, 0u);
    EXPECT_TRUE(t.squad().failures.empty());
  }
}

// A swimmer makes some 20 m in a 15 s window: swimming, 12 m a window is way enough and the walk never fails;
// walking, the same way fails at the second window, and a swimmer who makes 6 m a window fails there too.
TEST(SquadTrips, ASwimmingLeaderMakesWayWithTenMetresAWindow) {
  struct Case {
    const char* name;
    float height;  // the water lies at -10; a swimmer floats 0.4 m under it
    float per_window;
    bool fails;
  };
  const std::vector<Case> cases{{"swimming 12 m a window", -10.4f, 12, false},
                                {"walking 12 m a window", 0, 12, true},
                                {"swimming 6 m a window", -10.4f, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trips t;
    t.input.flags = {flag_at(900, 0, ENEMY)};
    t.team.squads = {Squad{.leader = 1, .goal = bots::flag_goal(0), .trip = trip::new_trip(0, {900, 0, 0}, NOW)}};
    bool failed = false;
    for (int w = 0; w <= 4 && !failed; ++w) {
      t.input.mates = {foot(1, c.per_window * static_cast<float>(w), 0, c.height)};
      t.run(NOW + 15.0 * w);
      failed = !t.squad().failures.empty();
    }
    EXPECT_EQ(failed, c.fails);
    if (failed) {
      EXPECT_EQ(t.squad().failures[0].travel, TravelKind::Ground);
    }
  }
}
