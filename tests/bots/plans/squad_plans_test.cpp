// The squad step's selections: the keep test of a squad's rides at its edges (59 m against 60 m from the start, a
// driver in another vehicle, a full vehicle, the driver's seat, an earlier squad's hold, the leg vehicle, NaN
// positions), who of a squad is on foot, the leg vehicle of a trip, and the vehicle candidates under a test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bots/plans/squad_plans.h"

namespace {

using bots::Mate;
using bots::Vec3;
using bots::VehicleKind;
using bots::VehicleRecord;
using squad::Ride;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint64_t CAR = 7;
constexpr uint64_t OTHER_CAR = 8;

Mate foot(uint64_t player, Vec3 at = {}) { return Mate{.player = player, .position = at}; }
// Sets no position. The distance cases move the car instead, from x = 59 to x = 60, and the result
// changes with it.
Mate riding(uint64_t player, uint64_t vehicle) { return Mate{.in_vehicle = 1, .vehicle = vehicle, .player = player}; }

// Seat 0 is the driver's, so an open list of {1, 2} means the driver's seat is taken and {} means
// a full vehicle. seat_count stays 4 whatever the list. open is copied, not moved, because
// open.size() is read after it.
VehicleRecord car(uint64_t row, Vec3 at, std::vector<uint64_t> open = {0, 1, 2, 3}) {
  return VehicleRecord{.open_seats = open, .row = row, .seats = open.size(), .seat_count = 4, .position = at,
                       .health = 1, .kind = VehicleKind::Car};
}

// Driver 1, rider 2 in seat 1; made at the origin with its window ending at 100 s.
Ride ride_on(uint64_t vehicle) {
  // The start is 5 m up while the cars stand at height 0. For a car at x = 59 the straight
  // distance is about 59.2 m, still under 60, so the edge cases come out the same with or without
  // height.
  return Ride{.riders = {{2, 1}}, .vehicle = vehicle, .driver = 1, .since = 70, .until = 100, .start = {0, 5, 0}};
}

struct KeepCase {
  std::string name;
  std::vector<Mate> mates;
  std::vector<VehicleRecord> vehicles;
  // Against the window of ride_on, 90 and 99 are inside, 100 is already outside and 110 is past
  // it.
  double now = 110;
  // When this names a different vehicle, an open window no longer saves a ride: someone of it must
  // be aboard.
  std::optional<uint64_t> trip_vehicle;
  std::set<uint64_t> held;
  bool kept = false;
};

TEST(SquadKeepPlans, ARideHoldsByItsWindowOrWhileBoardedNearItsStart) {
  // A ride has two ways to stay: its window is open, or someone of it is aboard and the vehicle is
  // under 60 m from the start. A NaN position therefore spoils the second way and a NaN time the
  // first. Further conditions come on top: the driver is present and not in another vehicle, the
  // vehicle is still listed and not held, and seat 0 is open if nobody of the ride is aboard.
  const std::vector<KeepCase> cases = {
      {"boarded 59 m from its start, past its window", {riding(1, CAR), foot(2)}, {car(CAR, {59, 0, 0})}, 110, {},
       {}, true},
      {"boarded 60 m from its start, past its window", {riding(1, CAR), foot(2)}, {car(CAR, {60, 0, 0})}, 110, {},
       {}, false},
      {"boarded 60 m from its start, in its window", {riding(1, CAR), foot(2)}, {car(CAR, {60, 0, 0})}, 99, {}, {},
       true},
      {"a rider aboard boards it too", {foot(1), riding(2, CAR)}, {car(CAR, {30, 0, 40})}, 110, {}, {}, true},
      {"nobody aboard, past its window", {foot(1), foot(2)}, {car(CAR, {1, 0, 0})}, 110, {}, {}, false},
      {"its window ends exactly now", {foot(1), foot(2)}, {car(CAR, {1, 0, 0})}, 100, {}, {}, false},
      {"the driver sits in another vehicle", {riding(1, OTHER_CAR), foot(2)},
       {car(CAR, {1, 0, 0}), car(OTHER_CAR, {1, 0, 0})}, 90, {}, {}, false},
      {"the driver sits in another vehicle while a rider is aboard", {riding(1, OTHER_CAR), riding(2, CAR)},
       {car(CAR, {1, 0, 0}), car(OTHER_CAR, {1, 0, 0})}, 90, {}, {}, false},
      {"the driver is not present", {foot(2)}, {car(CAR, {1, 0, 0})}, 90, {}, {}, false},
      {"no mates at all", {}, {car(CAR, {1, 0, 0})}, 90, {}, {}, false},
      {"the vehicle is gone", {foot(1), foot(2)}, {car(OTHER_CAR, {1, 0, 0})}, 90, {}, {}, false},
      {"an earlier squad holds the vehicle", {foot(1), foot(2)}, {car(CAR, {1, 0, 0})}, 90, {}, {CAR}, false},
      {"a full vehicle with someone of the ride aboard", {foot(1), riding(2, CAR)}, {car(CAR, {1, 0, 0}, {})}, 90,
       {}, {}, true},
      {"a full vehicle nobody of the ride sits in", {foot(1), foot(2)}, {car(CAR, {1, 0, 0}, {})}, 90, {}, {},
       false},
      {"the driver's seat taken, other seats free, nobody of the ride aboard", {foot(1), foot(2)},
       {car(CAR, {1, 0, 0}, {1, 2})}, 90, {}, {}, false},
      {"another leg vehicle: in its window but not boarded", {foot(1), foot(2)}, {car(CAR, {1, 0, 0})}, 90,
       OTHER_CAR, {}, false},
      {"another leg vehicle: boarded and in its window", {riding(1, CAR), foot(2)}, {car(CAR, {1, 0, 0})}, 90,
       OTHER_CAR, {}, true},
      {"its own vehicle is the leg vehicle", {foot(1), foot(2)}, {car(CAR, {1, 0, 0})}, 90, CAR, {}, true},
      {"a NaN vehicle position while boarded, past its window", {riding(1, CAR), foot(2)},
       {car(CAR, {NaN, 0, 0})}, 110, {}, {}, false},
      {"a NaN vehicle position in its window", {foot(1), foot(2)}, {car(CAR, {NaN, NaN, NaN})}, 90, {}, {}, true},
      {"a NaN time", {riding(1, CAR), foot(2)}, {car(CAR, {1, 0, 0})}, std::nan(""), {}, {}, true},
  };
  for (const KeepCase& c : cases) {
    // keep_plans erases from the vector it is given, so each case needs a new one.
    std::vector<Ride> rides = {ride_on(CAR)};
    squad::keep_plans(rides, c.mates, c.vehicles, c.now, c.trip_vehicle, c.held);
    EXPECT_EQ(rides.size(), c.kept ? 1u : 0u) << c.name;
  }
}

TEST(SquadKeepPlans, TheRidesLeftKeepTheirOrderAndPassengers) {
  std::vector<Ride> rides = {ride_on(CAR), ride_on(OTHER_CAR), ride_on(9)};
  rides[2].riders = {{2, 1}, {3, 2}};
  const std::vector<Mate> mates = {foot(1), foot(2), foot(3)};
  // OTHER_CAR is missing, which drops the second ride. The other two stand in reverse order, so
  // the result shows that the survivors follow the rides and not the vehicles.
  const std::vector<VehicleRecord> vehicles = {car(9, {0, 0, 0}), car(CAR, {0, 0, 0})};
  squad::keep_plans(rides, mates, vehicles, 90, std::nullopt, {});
  ASSERT_EQ(rides.size(), 2u);
  EXPECT_EQ(rides[0].vehicle, CAR);
  EXPECT_EQ(rides[1].vehicle, 9u);
  EXPECT_EQ(rides[1].riders.size(), 2u);
}

TEST(SquadOnFoot, TheFirstMateOfAnIdDecidesAndTheLeaderComesFirst) {
  // Player 4 appears twice: first seated, so he is not on foot; 5 is absent; 6 appears on foot, then seated.
  const std::vector<Mate> mates = {foot(1), riding(2, CAR), foot(3), riding(4, CAR), foot(4), foot(6),
                                   riding(6, CAR)};
  // 3 is listed twice and comes out twice: the ids are filtered in order, without removing
  // duplicates.
  const std::vector<uint64_t> ids = {3, 2, 4, 5, 6, 3};
  std::vector<uint64_t> out;
  squad::on_foot_ids(ids, mates, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{3, 6, 3}));
  // out still holds the previous answer, which the call replaces. Leader 1 is not among the ids
  // and is put in front of them.
  squad::on_foot_with_leader(1, ids, mates, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{1, 3, 6, 3}));
  squad::on_foot_with_leader(2, ids, mates, out);  // a seated leader is left out
  EXPECT_EQ(out, (std::vector<uint64_t>{3, 6, 3}));
  squad::on_foot_with_leader(5, ids, {}, out);
  EXPECT_TRUE(out.empty());
}

TEST(SquadLegVehicle, OnlyABoatOrAirLegNotYetBoardedHasOne) {
  EXPECT_EQ(squad::leg_vehicle(std::nullopt), std::nullopt);
  trip::Trip walk = trip::new_trip(2, {100, 0, 100}, 0);
  EXPECT_EQ(squad::leg_vehicle(walk), std::nullopt);
  trip::Trip sail = walk;
  // Drops the legs copied from walk, so that the boat leg pushed next is the current one.
  sail.legs = {};
  ASSERT_TRUE(sail.legs.push({.travel = trip::TravelKind::Boat, .vehicle = 12, .target = {50, 0, 50}}));
  ASSERT_TRUE(sail.legs.push({.travel = trip::TravelKind::Ground, .target = {100, 0, 100}}));
  EXPECT_EQ(squad::leg_vehicle(sail), 12u);
  sail.boarded_at = 5.0;
  EXPECT_EQ(squad::leg_vehicle(sail), std::nullopt);
  // Cleared so that the next two checks depend on leg_index alone; left set, it would already
  // explain an empty result.
  sail.boarded_at.reset();
  sail.leg_index = 1;
  EXPECT_EQ(squad::leg_vehicle(sail), std::nullopt);
  sail.leg_index = 9;  // past the end: the last leg counts
  EXPECT_EQ(squad::leg_vehicle(sail), std::nullopt);
}

TEST(SquadVehicleCandidates, TheTestPicksInListOrder) {
  const std::vector<VehicleRecord> vehicles = {car(9, {10, 0, 0}), car(3, {80, 0, 0}), car(5, {20, 0, 0})};
  // The results point into vehicles, so that list must outlive them.
  std::vector<const VehicleRecord*> out;
  squad::vehicle_candidates(std::span<const VehicleRecord>(vehicles),
                            [](const VehicleRecord& v) { return v.position.x < 50; }, out);
  ASSERT_EQ(out.size(), 2u);
  // x = 10 and 20 pass the limit of 50 and 80 does not. Row 9 before row 5 shows list order, not
  // order by row.
  EXPECT_EQ(out[0]->row, 9u);
  EXPECT_EQ(out[1]->row, 5u);
}

}  // namespace
