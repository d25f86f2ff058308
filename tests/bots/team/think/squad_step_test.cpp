// The squad step at its edges: Point goals and absent leaders, a flag past the list, the 151 m against 150 m
// ground ride, the candidate test (60 m only as the squad's vehicle, a Tank at 0.3, helicopters, a taken driver's
// seat), the leader's driven vehicle picking up walkers at 30, 60 and 61 m, a ride 31 s old, 60 m from its start,
// the driver handover, two squads wanting one vehicle, and the planned vehicle of an air leg.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "bots/team/squad_step.h"
#include "think_fixture.h"

namespace {

using namespace think_test;
using bots::Role;
using bots::RoleTag;
using bots::Squad;
using squad::Ride;

constexpr uint64_t CAR = 20;
constexpr uint64_t JEEP = 21;

// Holds everything one squad step reads and writes. The squads keep their rides between calls, so
// a second run() continues from the state the first one left, as the air leg test does. Times
// below are relative to now = 100.
struct Step {
  bots::ThinkInput input;
  std::vector<Squad> squads;
  bots::SquadShape shape;
  double now = 100;
  squad::OrdersList orders;
  squad::RidePlan plan;
  squad::StepScratch scratch;

  void run() { squad::update(squads, think::view_of(input), now, shape, orders, plan, scratch); }
  // Scans the orders in sequence and returns the role of the player's first entry. A player
  // without an order gives nullopt, which equals no Role, so a missing order fails a comparison
  // instead of passing as a default role.
  std::optional<Role> role(uint64_t player) const {
    for (const auto& [p, o] : orders)
      if (p == player) return o.role;
    return std::nullopt;
  }
};

Role leader() { return Role{.tag = RoleTag::Leader}; }
Role follow(uint64_t id) { return Role{.tag = RoleTag::Follow, .id = id}; }
Role drive(uint64_t v) { return Role{.tag = RoleTag::Drive, .id = v}; }
Role passenger(uint64_t v, uint64_t seat) { return Role{.tag = RoleTag::Passenger, .id = v, .seat = seat}; }

TEST(SquadStep, APointGoalOrAnAbsentLeaderLosesTheRidesAndGetsNoOrders) {
  // In the point case leader 2 is present, so only the goal can cost the squad its ride. In the
  // other case the goal is a flag in the list, but leader 1 is not among the mates. The ride runs
  // until 1000, so its age plays no part in either.
  for (bool point : {true, false}) {
    Step s;
    s.input.flags = {flag_at(500, 0)};
    s.input.mates = {foot(2, 0, 0)};
    s.squads = {Squad{.leader = point ? 2u : 1u, .members = {2},
                      .goal = point ? bots::point_goal(0, 0) : bots::flag_goal(0),
                      .rides = {Ride{.vehicle = CAR, .driver = 2, .until = 1000}}}};
    s.run();
    EXPECT_TRUE(s.orders.empty()) << point;
    EXPECT_TRUE(s.squads[0].rides.empty()) << point;
  }
}

TEST(SquadStep, AFlagPastTheListLeavesTheSquadUntouchedRidesIncluded) {
  Step s;
  s.input.flags = {flag_at(500, 0)};
  s.input.mates = {foot(1, 0, 0)};
  // With one flag in the list, index 1 is the first one past it. Unlike a point goal or an absent
  // leader, this clears nothing: the ride stays, though no orders are given.
  s.squads = {Squad{.leader = 1, .goal = bots::flag_goal(1), .rides = {Ride{.vehicle = CAR, .driver = 1}}}};
  s.run();
  EXPECT_TRUE(s.orders.empty());
  EXPECT_EQ(s.squads[0].rides.size(), 1u);
}

TEST(SquadStep, ALeaderFartherThanVehicleIfFarPutsHisWalkersInANearCar) {
  // The limit is strict: from the leader at 0, a flag at 151 m calls for a ride and one at exactly
  // 150 m does not.
  for (float flag_x : {151.0f, 150.0f}) {
    Step s;
    s.input.flags = {flag_at(flag_x, 0)};
    // The car stands at -40, so member 3 at -10 is 30 m from it and member 2 at -5 is 35 m; that
    // puts 3 ahead of 2 despite the member order. Leader 7 at (1, 1) is about 150.003 m from a
    // flag at 151, just over the limit, so his squad does want the car.
    s.input.mates = {foot(1, 0, 0), foot(2, -5, 0), foot(3, -10, 0), foot(7, 1, 1), foot(8, 2, 2)};
    s.input.vehicles = {vehicle(CAR, VehicleKind::Car, -40, 0, {0, 1, 2, 3}, 0.5f)};
    // A second squad as far from its flag wants the same car.
    s.squads = {Squad{.leader = 1, .members = {2, 3}, .goal = bots::flag_goal(0)},
                Squad{.leader = 7, .members = {8}, .goal = bots::flag_goal(0)}};
    s.run();
    const bool far = flag_x > 150;
    ASSERT_EQ(s.squads[0].rides.size(), far ? 1u : 0u) << flag_x;
    EXPECT_TRUE(s.squads[1].rides.empty()) << flag_x;
    // At 150 m the squad walks: no ride, no squad vehicle, and the member simply follows.
    if (!far) {
      EXPECT_EQ(s.role(2), follow(1));
      EXPECT_FALSE(s.squads[0].vehicle);
      continue;
    }
    const Ride& ride = s.squads[0].rides[0];
    EXPECT_EQ(ride.driver, 1u);
    EXPECT_EQ(ride.riders, (std::vector<std::pair<uint64_t, uint64_t>>{{3, 1}, {2, 2}}));  // nearest the car first
    // A new ground ride gets a window of 30 s: 100 + 30.
    EXPECT_EQ(ride.until, 130.0);
    EXPECT_EQ(s.squads[0].vehicle, CAR);
    EXPECT_EQ(s.role(1), drive(CAR));
    EXPECT_EQ(s.role(3), passenger(CAR, 1));
    EXPECT_EQ(s.role(2), passenger(CAR, 2));
    // The plan lists the riders in boarding order and leaves out the driver.
    EXPECT_EQ(s.plan, (squad::RidePlan{{CAR, {3, 2}}}));
    // Seat 3 is still open, but a car is not shared between squads, so leader 7 stays on foot.
    EXPECT_EQ(s.role(7), leader());
  }
}

TEST(SquadStep, ARideCandidateIsASoundGroundVehicleNearTheLeader) {
  // `own` is the vehicle the squad already has, `used` puts the car in the set of vehicles already
  // claimed, and `taken` is the expected answer.
  struct Case { const char* name; bots::VehicleRecord v; std::optional<uint64_t> own; bool used; bool taken; };
  // Being the squad's own vehicle stretches the 50 m limit far enough for 60 m but not for 80 m.
  // The helicopter and the taken driver's seat are tried with `own` set, to show that it does not
  // lift those refusals. One free seat is too few, because a ride needs room for a rider besides
  // the driver.
  const Case cases[] = {
      {"car at 49.9 m", vehicle(CAR, VehicleKind::Car, 49.9f, 0), std::nullopt, false, true},
      {"car at 50 m", vehicle(CAR, VehicleKind::Car, 50, 0), std::nullopt, false, false},
      {"car at 60 m", vehicle(CAR, VehicleKind::Car, 60, 0), std::nullopt, false, false},
      {"the squad's car at 60 m", vehicle(CAR, VehicleKind::Car, 60, 0), CAR, false, true},
      {"the squad's car at 80 m", vehicle(CAR, VehicleKind::Car, 80, 0), CAR, false, false},
      {"used", vehicle(CAR, VehicleKind::Car, 10, 0), std::nullopt, true, false},
      {"tank at 0.3", vehicle(CAR, VehicleKind::Tank, 10, 0, {0, 1}, 0.3f), std::nullopt, false, false},
      {"tank at 0.31", vehicle(CAR, VehicleKind::Tank, 10, 0, {0, 1}, 0.31f), std::nullopt, false, true},
      {"walker", vehicle(CAR, VehicleKind::Walker, 10, 0, {0, 1}), std::nullopt, false, true},
      {"other", vehicle(CAR, VehicleKind::Other, 10, 0, {0, 1}), std::nullopt, false, true},
      {"helicopter", vehicle(CAR, VehicleKind::Helicopter, 10, 0), CAR, false, false},
      {"ship", vehicle(CAR, VehicleKind::Ship, 10, 0), std::nullopt, false, false},
      {"driver's seat taken", vehicle(CAR, VehicleKind::Car, 10, 0, {1, 2, 3}), CAR, false, false},
      {"one free seat", vehicle(CAR, VehicleKind::Car, 10, 0, {0}), std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    const std::set<uint64_t> used = c.used ? std::set<uint64_t>{CAR} : std::set<uint64_t>{};
    EXPECT_EQ(squad::ride_candidate(c.v, used, {0, 0, 0}, 50, c.own), c.taken) << c.name;
  }
}

TEST(SquadStep, TheLeadersDrivenVehiclePicksUpWalkersWithin60Metres) {
  Step s;
  s.input.flags = {flag_at(1000, 0)};
  // Leader 1 and follower 4 (its driver) and follower 5 sit in the jeep; free seats 2 and 3.
  s.input.mates = {seated(1, JEEP, 0, 0), foot(2, 30, 0), foot(3, 0, 60), foot(4 + 2, -61, 0),
                   seated(4, JEEP, 0, 0), seated(5, JEEP, 0, 0)};
  s.input.vehicles = {vehicle(JEEP, VehicleKind::Car, 0, 0, {2, 3})};
  // The leader is a passenger here, so he keeps the Leader role and follower 4 gets Drive. The
  // ride's riders are only those still to board, 2 and 3. Follower 5, already seated, is not among
  // them but is still ordered to seat 1, the one that is neither open nor the driver's.
  s.squads = {Squad{.leader = 1, .members = {4, 2, 3, 6, 5}, .goal = bots::flag_goal(0)}};
  s.shape.size = 8;
  s.run();
  ASSERT_EQ(s.squads[0].rides.size(), 1u);
  const Ride& ride = s.squads[0].rides[0];
  EXPECT_EQ(ride.driver, 4u);
  EXPECT_EQ(ride.riders, (std::vector<std::pair<uint64_t, uint64_t>>{{2, 2}, {3, 3}}));
  EXPECT_EQ(s.squads[0].vehicle, JEEP);
  EXPECT_EQ(s.role(1), leader());
  EXPECT_EQ(s.role(4), drive(JEEP));
  EXPECT_EQ(s.role(5), passenger(JEEP, 1));
  EXPECT_EQ(s.role(2), passenger(JEEP, 2));
  EXPECT_EQ(s.role(3), passenger(JEEP, 3));
  EXPECT_EQ(s.role(6), follow(1));
}

TEST(SquadStep, ARideLivesItsWindowThenOnlyWhileBoardedWithin60MetresOfItsStart) {
  // `moved` is how far the vehicle now stands from the ride's start at the origin, and `age` is
  // how long ago the ride began.
  struct Case { const char* name; double age; bool boarded; float moved; bool kept; };
  const Case cases[] = {
      {"29 s, nobody in", 29, false, 0, true},
      {"31 s, nobody in", 31, false, 0, false},
      {"31 s, a rider in, 59 m", 31, true, 59, true},
      {"31 s, a rider in, 60 m", 31, true, 60, false},
  };
  for (const Case& c : cases) {
    Step s;
    s.input.flags = {flag_at(1000, 0)};
    s.input.mates = {foot(1, 0, 0), c.boarded ? seated(2, CAR, c.moved, 0) : foot(2, 5, 0)};
    s.input.vehicles = {vehicle(CAR, VehicleKind::Car, c.moved, 0, {0, 2, 3})};
    // The window closes 30 s after the start: at age 29 `until` is 101, still ahead of now = 100,
    // while at age 31 it is 99, and the ride then depends on who is aboard and how far it has
    // gone.
    s.squads = {Squad{.leader = 1, .members = {2}, .goal = bots::flag_goal(0),
                      .rides = {Ride{.riders = {{2, 1}}, .vehicle = CAR, .driver = 1, .since = s.now - c.age,
                                     .until = s.now - c.age + 30, .start = {0, 0, 0}}}}};
    s.run();
    // The size alone would not do: with the car near the leader and the flag 1000 m off, the step
    // may replace a dropped ride with a new one. Matching `since` tells the old ride from a fresh
    // one.
    EXPECT_EQ(s.squads[0].rides.size() == 1 && s.squads[0].rides[0].since == s.now - c.age, c.kept) << c.name;
  }
}

TEST(SquadStep, ADriverWhoLeftTheVehicleHandsItToARiderInIt) {
  Step s;
  s.input.flags = {flag_at(1000, 0)};
  // Driver 9 now sits in vehicle 99, while riders 2 and 3 are in the car and leader 1 stands
  // beside it on foot.
  s.input.mates = {foot(1, 0, 0), seated(2, CAR, 0, 0), seated(3, CAR, 0, 0), seated(9, 99, 0, 0)};
  s.input.vehicles = {vehicle(CAR, VehicleKind::Car, 0, 0, {0, 3})};
  s.squads = {Squad{.leader = 1, .members = {9, 2, 3}, .goal = bots::flag_goal(0),
                    .rides = {Ride{.riders = {{2, 1}, {3, 2}}, .vehicle = CAR, .driver = 9, .until = 1000}}}};
  s.run();
  ASSERT_EQ(s.squads[0].rides.size(), 1u);
  // The first rider aboard takes over, not the leader on foot. He leaves the rider list, so nobody
  // is both driver and rider, and 3 keeps seat 2.
  EXPECT_EQ(s.squads[0].rides[0].driver, 2u);
  EXPECT_EQ(s.squads[0].rides[0].riders, (std::vector<std::pair<uint64_t, uint64_t>>{{3, 2}}));
  EXPECT_EQ(s.role(2), drive(CAR));
  EXPECT_EQ(s.role(3), passenger(CAR, 2));
}

TEST(SquadStep, TwoSquadsWantingOneVehicleLeaveItToTheEarlierSquad) {
  Step s;
  s.input.flags = {flag_at(1000, 0)};
  s.input.mates = {foot(1, 0, 0), foot(2, 3, 0), foot(5, 0, 5), foot(6, 3, 5)};
  s.input.vehicles = {vehicle(CAR, VehicleKind::Car, 10, 0)};
  // Both rides already exist and are far from expiring, so the clash is between rides carried over
  // from an earlier step, not between two new picks.
  const Ride first{.riders = {{2, 1}}, .vehicle = CAR, .driver = 1, .until = 1000};
  const Ride second{.riders = {{6, 1}}, .vehicle = CAR, .driver = 5, .until = 1000};
  s.squads = {Squad{.leader = 1, .members = {2}, .goal = bots::flag_goal(0), .rides = {first}},
              Squad{.leader = 5, .members = {6}, .goal = bots::flag_goal(0), .rides = {second}}};
  s.run();
  EXPECT_EQ(s.squads[0].rides.size(), 1u);
  // Squads are served in list order; the later one loses its ride and falls back to Leader and
  // Follow orders.
  EXPECT_TRUE(s.squads[1].rides.empty());
  EXPECT_EQ(s.role(5), leader());
  EXPECT_EQ(s.role(6), follow(5));
}

TEST(SquadStep, APlannedAirLegPutsTheWalkersInItsVehicleUntilTheLegsDeadline) {
  constexpr uint64_t HELI = 30;
  Step s;
  s.input.flags = {flag_at(1000, 0)};
  s.input.mates = {foot(1, 0, 0), foot(2, 3, 0), foot(3, 900, 0), foot(4, 5, 0)};
  // The candidate test refuses helicopters, so this ride can only come from the trip. Of the three
  // open seats, 0 goes to the driver, leaving two for three walkers.
  s.input.vehicles = {vehicle(HELI, VehicleKind::Helicopter, 50, 0, {0, 1, 2})};
  trip::Trip t{.target = 0};
  t.legs.push({.travel = trip::TravelKind::Air, .vehicle = HELI, .mode = trip::AirMode::Rotor,
               .target = {960, 0, 0}, .deadline = 140});
  t.legs.push({.travel = trip::TravelKind::Ground, .target = {1000, 0, 0}});
  // Seats go out in member order here, not nearest first as for a ground ride: 3 is served before
  // 4, though 4 stands much closer to the helicopter.
  s.squads = {Squad{.leader = 1, .members = {2, 3, 4}, .goal = bots::flag_goal(0), .trip = t}};
  s.run();
  ASSERT_EQ(s.squads[0].rides.size(), 1u);
  const Ride& ride = s.squads[0].rides[0];
  EXPECT_EQ(ride.driver, 1u);
  // The leg's deadline replaces the usual 30 s window, which would have ended at 130.
  EXPECT_EQ(ride.until, 140.0);
  // No distance limit: the walker 900 m away gets the second seat; the third walker none.
  EXPECT_EQ(ride.riders, (std::vector<std::pair<uint64_t, uint64_t>>{{2, 1}, {3, 2}}));
  EXPECT_EQ(s.role(1), drive(HELI));
  EXPECT_EQ(s.role(4), follow(1));

  // At the next think the ride is filled as seats free up.
  s.input.vehicles[0].open_seats = {0, 1, 2, 3};
  // Riders 2 and 3 keep their seats and 4 is added in the new seat 3. Since role() returns the
  // first match, the check on 4 also needs his earlier Follow order to be gone.
  s.run();
  ASSERT_EQ(s.squads[0].rides.size(), 1u);
  EXPECT_EQ(s.squads[0].rides[0].riders, (std::vector<std::pair<uint64_t, uint64_t>>{{2, 1}, {3, 2}, {4, 3}}));
  EXPECT_EQ(s.role(4), passenger(HELI, 3));
}

}  // namespace
