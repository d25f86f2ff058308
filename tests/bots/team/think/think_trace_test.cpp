// The trace text of two thinks of a fixed side, every line of it: the one-time flags and vehicles, the side's
// state, presence, trips, ride plans and mates, the wing's offer and both trip lines; the same from a second run.
#include <gtest/gtest.h>

#include <string>

#include "think_fixture.h"

namespace {

using namespace think_test;
using bots::Squad;

// Compares the trace of two thinks with a recorded text. A helper builds a side with one squad in
// flight and one on a boat trip, thinks twice with tracing on and returns what went to stderr. The
// test calls it twice, each time with a fresh Team, so the text must not depend on an earlier run.
constexpr uint64_t CAR = 20;
constexpr uint64_t HELI = 30;
constexpr uint64_t BOAT = 31;
constexpr uint64_t PLANE = 40;

std::string two_thinks() {
  bots::Team team = new_side();
  bots::ThinkInput input{
      .mates = {foot(1, 10, 5), foot(2, 14, 5), seated(3, HELI, 500, 0), foot(4, 200, 50), foot(5, 205, 52),
                foot(6, 60, 0)},
      .flags = {flag_at(0, 0, SIDE), flag_at(800, 0, ENEMY), flag_at(0, 900, 0, 0)},
      .vehicles = {vehicle(CAR, VehicleKind::Car, -30, 5), vehicle(HELI, VehicleKind::Helicopter, 500, 0, {1, 2}, 1, 40),
                   vehicle(PLANE, VehicleKind::Plane, 40, 0, {0})},
      .team = SIDE};
  trip::Trip flight{.target = 1, .boarded_at = 95.0};
  flight.legs.push({.travel = trip::TravelKind::Air, .vehicle = HELI, .mode = trip::AirMode::Rotor,
                    .target = {790, 0, 0}, .deadline = 120});
  flight.legs.push({.travel = trip::TravelKind::Ground, .target = {800, 0, 0}});
  trip::Trip by_boat{.target = 1};
  // This leg cannot go on: its deadline of 90 is past at the first think, at 100, and vehicle 31
  // is not among the input's vehicles.
  by_boat.legs.push({.travel = trip::TravelKind::Boat, .vehicle = BOAT, .target = {700, 0, 0}, .deadline = 90});
  by_boat.legs.push({.travel = trip::TravelKind::Ground, .target = {800, 0, 0}});
  team.squads = {Squad{.leader = 3, .goal = bots::flag_goal(1), .trip = flight},
                 Squad{.leader = 4, .members = {5}, .goal = bots::flag_goal(1), .trip = by_boat,
                       .avoid = {squad::Avoid{.flag = 2, .until = 130}}}};
  // Seen 3 s before the first think, 39 m from the flight's landing point at x 790.
  team.contacts = {bots::Contact{.time = 97, .id = 70, .position = {790, 0, 39}}};
  for (uint64_t p = 1; p <= 6; ++p) team.kits[p] = p % 3;
  // Same order as the input's flags, so the presence of 0.25 belongs to the flag at x 800.
  team.picture.flags = {{0, 0, 0}, {800, 0, 0}, {0, 0, 900}};
  team.picture.presence = {1.0f, 0.25f, 0.0f};
  team.picture.updated = 80.0;
  const FlatWorld world;
  testing::internal::CaptureStderr();
  think::team_think(team, 100, input, world, true);
  input.mates[0].position.x = 12;
  think::team_think(team, 104, input, world, true);
  return testing::internal::GetCapturedStderr();
}

TEST(ThinkTrace, TwoThinksOfAFixedSidePrintTheRecordedLines) {
  const std::string golden =
#include "think_trace_golden.inc"
      ;
  const std::string first = two_thinks();
  // A mismatch prints the whole new trace.
  EXPECT_EQ(first, golden) << first;
  EXPECT_EQ(two_thinks(), first);
}

}  // namespace
