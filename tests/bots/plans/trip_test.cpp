// The trip watch: a squad on foot that makes no way fails at its second 15 s window, a ridden vehicle that stalls
// or lands away from its target fails, a late squad must keep closing on its vehicle, and a leg ends when its
// riders leave the vehicle.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "bots/plans/trip.h"

namespace {

using trip::Leg;
using trip::TravelKind;
using trip::Trip;
using trip::TripWatch;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The trip starts at 0 and heads for x 2000. Leg 0 rides vehicle 41 as far as x 1500 under the
// given deadline, and leg 1 walks the last 500 m.
Trip two_legs(TravelKind first, double deadline) {
  Trip trip = trip::new_trip(3, {2000, 0, 0}, 0);
  // new_trip has already put a ground leg in, and the list holds two legs at most. Without this
  // reset the ridden leg would land at index 1 and the second push would be refused.
  trip.legs = {};
  trip.legs.push(Leg{.travel = first, .vehicle = 41, .mode = trip::AirMode::Rotor, .target = {1500, 0, 0},
                     .deadline = deadline});
  trip.legs.push(Leg{.travel = TravelKind::Ground, .target = {2000, 0, 0}});
  return trip;
}

// The vehicle fields keep their defaults, so a test that needs a living vehicle or riders aboard
// sets them itself. DestroyedBeforeBoarding relies on that: its vehicle counts as lost because
// vehicle_alive is never set.
TripWatch at(double now, float x, uint64_t leader = 7) {
  return TripWatch{.now = now, .leader = leader, .leader_pos = {x, 0, 0}};
}

TEST(TripNew, OneGroundLegStartedNow) {
  const Trip trip = trip::new_trip(5, {1, 2, 3}, 12.5);
  ASSERT_EQ(trip.legs.size(), 1u);
  EXPECT_EQ(trip.legs[0].travel, TravelKind::Ground);
  EXPECT_EQ(trip.legs[0].vehicle, 0u);
  EXPECT_EQ(trip.legs[0].mode, trip::AirMode::None);
  EXPECT_EQ(trip.legs[0].deadline, INF);
  EXPECT_EQ(trip.legs[0].target, (bots::Vec3{1, 2, 3}));
  EXPECT_EQ(trip.target, 5u);
  EXPECT_EQ(trip.leg_index, 0u);
  EXPECT_EQ(trip.leg_started_at, 12.5);
  EXPECT_FALSE(trip.boarded_at || trip.mark || trip.landing_moved);
  EXPECT_EQ(trip.stalls, 0u);
  // The pushes go to a copy that already holds the one ground leg, so the first fills the second
  // place and the next has none left.
  trip::Legs legs = trip.legs;
  EXPECT_TRUE(legs.push({}));
  EXPECT_FALSE(legs.push({}));  // a third leg is refused
}

TEST(TripWatchOnFoot, StayingInsideThirtyMetresFailsAtTheSecondWindowAndAgainAtTheThird) {
  Trip trip = trip::new_trip(1, {2000, 0, 0}, 0);
  struct Step {
    double now;
    float x;
    std::optional<TravelKind> result;
  };
  // The first call marks x 0 at time 0. At 15 the squad is 29 m away, just short of 30, so the
  // first window only counts a stall. The next window runs from 15: at 29.9 it has lasted 14.9 s
  // and gives nothing, at 30 it is full and the trip fails. The window ending at 45 fails again,
  // which makes three stalls.
  const Step steps[] = {{0, 0, {}},  {5, 10, {}},  {10, 20, {}}, {15, 29, {}}, {20, 5, {}},
                        {29.9, 1, {}}, {30, 2, TravelKind::Ground}, {40, 3, {}}, {45, 4, TravelKind::Ground}};
  for (const Step& s : steps) EXPECT_EQ(trip::plan_trip(trip, at(s.now, s.x)), s.result) << s.now;
  EXPECT_EQ(trip.stalls, 3u);
  // Thirty metres of way restarts the count.
  EXPECT_EQ(trip::plan_trip(trip, at(50, 40)), std::nullopt);
  // Way made is noticed before a window is full: 50 is only 5 s after the stall at 45, yet the
  // count drops to 0 and the mark moves to x 40.
  EXPECT_EQ(trip.stalls, 0u);
  EXPECT_EQ(trip.mark->point.x, 40.0f);
}

TEST(TripWatchOnFoot, NearTheTargetWithEnemiesNearOrRidesItNeverFailsAndKeepsNoMark) {
  // Each round has one excuse: 0 stands 99.99 m from the target, 1 has an enemy near, 2 holds a
  // vehicle. In rounds 1 and 2 the leader stays at x 0, so without the excuse the second 15 s
  // window would fail him well before 120 s.
  for (int which = 0; which < 3; ++which) {
    Trip trip = trip::new_trip(1, {2000, 0, 0}, 0);
    for (double now = 0; now < 120; now += 4) {
      TripWatch w = at(now, which == 0 ? 1900.01f : 0.0f);
      w.enemy_near = which == 1;
      w.holds_vehicle = which == 2;
      EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt) << which;
      EXPECT_FALSE(trip.mark) << which;
    }
  }
  // Exactly 100 m away is not near.
  Trip trip = trip::new_trip(1, {2000, 0, 0}, 0);
  // One call is enough, because the first watch that finds no excuse sets the mark at once.
  trip::plan_trip(trip, at(0, 1900));
  EXPECT_TRUE(trip.mark);
}

TEST(TripWatchOnFoot, ANewLeaderDropsTheOldMarkAndSetsHisOwnAtOnce) {
  Trip trip = trip::new_trip(1, {2000, 0, 0}, 0);
  trip::plan_trip(trip, at(0, 0, 7));
  // Leader 7 has now used up one window. If his mark and count passed to leader 8, the call at 30
  // would close the second window and fail a squad whose new leader has only just taken over.
  trip::plan_trip(trip, at(15, 0, 7));
  EXPECT_EQ(trip.stalls, 1u);
  EXPECT_EQ(trip::plan_trip(trip, at(30, 0, 8)), std::nullopt);  // the old leader's second window never comes
  EXPECT_EQ(trip.stalls, 0u);
  ASSERT_TRUE(trip.mark);
  EXPECT_EQ(trip.mark->leader, 8u);
  EXPECT_EQ(trip.mark->time, 30.0);
}

TEST(TripWatchVehicle, DestroyedBeforeBoardingFailsAtOnceWithItsTravel) {
  for (const TravelKind kind : {TravelKind::Boat, TravelKind::Air}) {
    Trip trip = two_legs(kind, 100);
    // Time 1 is long before the deadline of 100, so the loss of the vehicle alone ends the trip.
    // The answer is the leg's travel, which tells the caller what kind of ride failed.
    EXPECT_EQ(trip::plan_trip(trip, at(1, 0)), kind);
  }
  // Any other travel value is flown.
  Trip odd = two_legs(static_cast<TravelKind>(9), 100);
  EXPECT_EQ(trip::plan_trip(odd, at(1, 0)), TravelKind::Air);
}

TEST(TripWatchVehicle, LeavingTheVehicleMovesToTheNextLegAndLeavingTheLastReportsIt) {
  Trip trip = two_legs(TravelKind::Boat, 100);
  TripWatch w = at(10, 0);
  w.vehicle_alive = true;
  w.vehicle_pos = {5, 0, 0};
  w.aboard = true;
  EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt);
  EXPECT_EQ(trip.boarded_at, 10.0);
  // While riders are aboard the mark follows the vehicle at x 5 and not the leader, whose position
  // in this watch stays at x 0.
  EXPECT_EQ(trip.mark->point.x, 5.0f);
  w.now = 60;
  w.aboard = false;
  // The boat has not moved for the 50 s since its mark and is 1495 m short of the leg's end, yet
  // this is no failure. Riders leaving after boarding end the leg wherever that happens, and this
  // is judged ahead of the stall. Time, boarding and mark start afresh so that the walk is not
  // measured by the ride.
  EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt);
  EXPECT_EQ(trip.leg_index, 1u);
  EXPECT_EQ(trip.leg_started_at, 60.0);
  EXPECT_FALSE(trip.boarded_at || trip.mark);

  // A trip whose last leg is ridden reports its travel when the riders leave, and stays as it was.
  Trip last = two_legs(TravelKind::Air, 100);
  last.leg_index = 1;
  // Both legs are now ridden and the index stands on the second, so there is no leg to move on to.
  // Setting boarded_at by hand makes the unmanned watch below read as riders getting out. The
  // vehicle is still alive, so its loss cannot be the reason for the answer.
  last.legs[1] = last.legs[0];
  last.boarded_at = 5.0;
  w.now = 70;
  EXPECT_EQ(trip::plan_trip(last, w), TravelKind::Air);
  EXPECT_EQ(last.leg_index, 1u);
  EXPECT_EQ(last.boarded_at, 5.0);
}

TEST(TripWatchVehicle, AnAircraftDownAwayFromItsTargetAfterThirtySecondsFails) {
  struct Case {
    const char* name;
    double now;
    float x;       // the aircraft's x; the leg ends at 1500
    float height;  // above the ground
    std::optional<TravelKind> result;
  };
  // Boarding is at 10, so 40 is exactly 30 s later and 39.9 is 29.9 s. The leg itself started at
  // 0, which shows that the time runs from boarding. At x 1400.5 the target is 99.5 m away, inside
  // the 100 m that count as arrived.
  const Case cases[] = {
      {"landed away after 30 s", 40, 100, 14.9f, TravelKind::Air},
      {"landed away before 30 s", 39.9, 100, 0, std::nullopt},
      {"flying low but 15 m up", 40, 100, 15, std::nullopt},
      {"landed within 100 m", 40, 1400.5f, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Trip trip = two_legs(TravelKind::Air, 100);
    TripWatch w = at(10, 0);
    w.vehicle_alive = w.aboard = true;
    // From x -500 to the nearest landing at x 100 is 600 m, far more than the 30 m of way a ride
    // needs. The stall rule is therefore satisfied, and a failure can only come from the landing
    // rule.
    w.vehicle_pos = {-500, 50, 0};
    // Ground at 50 shows that height is measured from the ground under the aircraft: at 14.9 m its
    // y is 64.9, and it still counts as down.
    w.vehicle_ground = 50;
    trip::plan_trip(trip, w);  // boards at 10, marked far from where the aircraft comes down
    w.now = c.now;
    w.vehicle_pos = {c.x, 50 + c.height, 0};
    EXPECT_EQ(trip::plan_trip(trip, w), c.result) << c.name;
  }
}

TEST(TripWatchVehicle, ARiddenVehicleThatStallsFifteenSecondsFails) {
  Trip trip = two_legs(TravelKind::Boat, 100);
  TripWatch w = at(0, 0);
  w.vehicle_alive = w.aboard = true;
  w.vehicle_pos = {0, 0, 0};
  trip::plan_trip(trip, w);
  w.now = 14;
  w.vehicle_pos = {29, 0, 0};
  EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt);
  w.now = 15;
  // 29 m in 15 s is too little, and a ride fails at its first full window, where a squad on foot
  // is given two.
  EXPECT_EQ(trip::plan_trip(trip, w), TravelKind::Boat);
  w.vehicle_pos = {30, 0, 0};  // moved on: marked again
  EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt);
  EXPECT_EQ(trip.mark->point.x, 30.0f);
  w.vehicle_pos = {30, 30, 0};  // climbed 30 m
  w.now = 40;
  EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt);
  // The boat's x and z have not changed since the mark at x 30, so the climb alone counts as way.
  // Without height in the distance, the 25 s since that mark would be a stall.
  EXPECT_EQ(trip.mark->time, 40.0);
}

TEST(TripWatchVehicle, ANewLeaderWhileRidingStartsAMarkAtTheVehicle) {
  Trip trip = two_legs(TravelKind::Boat, 100);
  TripWatch w = at(0, 0, 7);
  w.vehicle_alive = w.aboard = true;
  w.vehicle_pos = {3, 0, 4};
  trip::plan_trip(trip, w);
  w.leader = 8;
  w.now = 20;
  // The boat has stood still for 20 s, which would fail it under leader 7. The change of leader
  // sets a new mark at time 20 instead, so the stall is next due at 35.
  EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt);
  ASSERT_TRUE(trip.mark);
  EXPECT_EQ(trip.mark->leader, 8u);
  EXPECT_EQ(trip.mark->point, (bots::Vec3{3, 0, 4}));
  w.now = 35;  // and a stall after it is seen
  EXPECT_EQ(trip::plan_trip(trip, w), TravelKind::Boat);
}

TEST(TripWatchWaiting, AfterTheDeadlineTheSquadMustCloseTenMetresEveryFifteenSeconds) {
  Trip trip = two_legs(TravelKind::Boat, 30);
  TripWatch w = at(0, 0);
  w.vehicle_alive = true;
  w.vehicle_pos = {200, 0, 0};
  // The leader does not move at all here, and that is allowed while the deadline is ahead. The
  // loop includes 30 itself: the squad is late only once the time is greater than the deadline.
  for (double now = 0; now <= 30; now += 5) {
    w.now = now;
    EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt) << now;  // the deadline is ahead
    EXPECT_FALSE(trip.mark);
  }
  w.now = 31;
  EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt);  // marked at the leader
  EXPECT_EQ(trip.mark->time, 31.0);
  w.now = 46;
  w.leader_pos = {10, 0, 0};  // 10 m nearer: the deadline moves 15 s ahead
  EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt);
  // The mark at 31 was 200 m from the boat and the leader is now 190 m from it, just the 10 m
  // required. The new deadline is the present time plus 15, so 46 becomes 61.
  EXPECT_EQ(trip.legs[0].deadline, 61.0);
  w.now = 61;
  EXPECT_EQ(trip::plan_trip(trip, w), std::nullopt);  // not past the new deadline
  // The copy is taken before the failing call, so both outcomes at 62 are judged from the same
  // mark and the same deadline of 61.
  Trip closing = trip;
  w.now = 62;
  w.leader_pos = {19.9f, 0, 0};  // 9.9 m nearer since the mark at 46
  EXPECT_EQ(trip::plan_trip(trip, w), TravelKind::Boat);
  w.leader_pos = {20, 0, 0};
  EXPECT_EQ(trip::plan_trip(closing, w), std::nullopt);
  EXPECT_EQ(closing.legs[0].deadline, 77.0);
}

TEST(TripWatch, ALegIndexPastTheEndNaNPositionsAndNoLegsAnswer) {
  Trip trip = two_legs(TravelKind::Boat, 30);
  trip.leg_index = 9;
  // With two legs, index 9 is read as the last one, index 1. plan_trip also writes the corrected
  // index back into the trip.
  EXPECT_EQ(&trip::current_leg(trip), &trip.legs[1]);
  EXPECT_EQ(trip::plan_trip(trip, at(0, NaN)), std::nullopt);
  EXPECT_EQ(trip.leg_index, 1u);
  // The answers are not compared here. The loop only requires that a position that is not a number
  // can pass through many windows without a crash.
  for (double now = 0; now < 100; now += 5) trip::plan_trip(trip, at(now, NaN));
  Trip empty;
  // A trip without legs still yields a leg to read, one that goes on foot, so callers need not
  // test for an empty list first.
  EXPECT_EQ(trip::current_leg(empty).travel, TravelKind::Ground);
  EXPECT_EQ(trip::plan_trip(empty, at(0, 0)), std::nullopt);
  EXPECT_EQ(trip::kind_of(trip.legs[0]), (trip::LegKind{.tag = TravelKind::Boat, .vehicle = 41}));
}

// The vehicle lists read nothing of a squad but its optional trip, so this is enough to call them
// with.
struct SquadOf {
  std::optional<Trip> trip;
};

TEST(TripVehicles, OtherSquadsRidingLegsInSquadOrderAndAllAsASet) {
  // The fourth squad keeps no trip at all and the second one only walks, with vehicle 0. Neither
  // may add an entry, so a 0 in a list below would be an error.
  std::vector<SquadOf> squads(4);
  squads[0].trip = two_legs(TravelKind::Boat, 10);
  squads[1].trip = trip::new_trip(0, {}, 0);
  squads[2].trip = two_legs(TravelKind::Air, 10);
  squads[2].trip->legs[0].vehicle = 12;
  std::vector<uint64_t> out;
  trip::vehicles_of_others(std::span<const SquadOf>(squads), 1, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{41, 12}));
  trip::vehicles_of_others(std::span<const SquadOf>(squads), 0, out);
  // The asking squad's own boat 41 is left out. The list still held 41 and 12 from the call
  // before, so this also shows that it is replaced and not added to.
  EXPECT_EQ(out, (std::vector<uint64_t>{12}));
  std::set<uint64_t> all;
  trip::vehicles_in_use(std::span<const SquadOf>(squads), all);
  EXPECT_EQ(all, (std::set<uint64_t>{12, 41}));
}

}  // namespace
