// The printed forms of the bots' enumerations and numbers, and their numeric values.
#include <gtest/gtest.h>

#include <string>

#include "bots/plans/kinds.h"

namespace {

using namespace bots;

// The text is the shortest that gives the same value back in its own type, so 0.1f prints as "0.1"
// and not with the digits a wider type would show. Plain notation runs from 0.0001 up to below
// 1e16: 5e-5 and 1e16 take an exponent, 9.5e15 is written out. A whole number gets ".0" in plain
// notation but not before an exponent, as in "2e16".
TEST(PrintedForm, NumbersTakeTheFewestDigitsThatReadBack) {
  const struct {
    float v;
    const char* text;
  } floats[] = {{5e-5f, "5e-5"},   {2e16f, "2e16"},   {0.0001f, "0.0001"}, {0.0f, "0.0"},     {40.0f, "40.0"},
                {12.5f, "12.5"},   {0.1f, "0.1"},     {-40.0f, "-40.0"},   {2.5e-5f, "2.5e-5"}, {1e16f, "1e16"},
                {9.5e15f, "9500000000000000.0"}, {-3e-7f, "-3e-7"}, {320.5f, "320.5"}};
  for (const auto& c : floats) EXPECT_EQ(printed(c.v), c.text) << c.text;
  EXPECT_EQ(printed(35.25), "35.25");
  EXPECT_EQ(printed(120.0), "120.0");
  EXPECT_EQ(printed(0.1), "0.1");
  // An integer has no ".0", which keeps a count of 7 apart from a measure of 7.0 in printed
  // records.
  EXPECT_EQ(printed(uint64_t{7}), "7");
}

// A variant prints only the fields that belong to its tag: Follow shows its id, Passenger its id
// and seat, Leader nothing. Optional values are always wrapped, so an unset `until` reads None and
// a set one Some(12.5), while `hold_until` is a plain number and prints bare as 120.0. The strings
// are compared character by character, so a changed space or field order fails here.
TEST(PrintedForm, VariantsRecordsAndOptionals) {
  const struct {
    std::string got;
    const char* text;
  } cases[] = {
      {printed(point_goal(-12, 0.5f)), "Point([-12.0, 0.5])"},
      {printed(point_goal(105.5f, -40)), "Point([105.5, -40.0])"},
      {printed(flag_goal(0)), "Flag(0)"},
      {printed(Role{.tag = RoleTag::Passenger, .id = 5, .seat = 0}), "Passenger(5, 0)"},
      {printed(Role{.tag = RoleTag::Follow, .id = 12}), "Follow(12)"},
      {printed(Role{.tag = RoleTag::Leader}), "Leader"},
      {printed(std::optional<Role>()), "None"},
      {printed(std::optional<Role>(Role{.tag = RoleTag::Follow, .id = 12})), "Some(Follow(12))"},
      {printed(std::optional<uint64_t>(2)), "Some(2)"},
      {printed(Manoeuvre{.tag = ManoeuvreTag::Hold, .hold_until = 120}), "Hold { until: 120.0 }"},
      {printed(Manoeuvre{.tag = ManoeuvreTag::Go}), "Go"},
      {printed(Manoeuvre{.tag = ManoeuvreTag::Out, .dir = {0.6f, -0.8f}, .until = 12.5f, .leg = 1}),
       "Out { dir: [0.6, -0.8], until: Some(12.5), leg: 1 }"},
      {printed(Manoeuvre{.tag = ManoeuvreTag::Out, .dir = {1.0f, 0.0f}}), "Out { dir: [1.0, 0.0], until: None, leg: 0 }"},
      {printed(FlightPlan{.tag = FlightPlanTag::Pass, .target = {310.0f, 42.5f, -77.25f}}),
       "Pass { target: [310.0, 42.5, -77.25], weapon: None }"},
      {printed(FlightPlan{.tag = FlightPlanTag::Engage, .player = 7}), "Engage { player: 7 }"},
      {printed(FlightPlan{}), "OverLand"},
      {printed(PilotExit{.tag = PilotExitTag::In}), "In"},
      {printed(PilotExit{.tag = PilotExitTag::Out, .dir = {1, 0}}), "Out { dir: [1.0, 0.0] }"},
      {printed(Summary{.flags = 5, .neighbour_m = 320.5f, .width_m = 960, .on_ground = 12, .air = 2}),
       "Summary { flags: 5, neighbour_m: 320.5, width_m: 960.0, on_ground: 12, air: 2, sea: 0, walkers: 0 }"},
      {printed(Summary{}), "Summary { flags: 0, neighbour_m: 0.0, width_m: 0.0, on_ground: 0, air: 0, sea: 0, walkers: 0 }"},
      {printed(AreaKind::AirSea), "AirSea"},
      {printed(trip::TravelKind::Boat), "Boat"},
      {printed(craft::VehicleKind::Helicopter), "Helicopter"},
      {printed(MoveKind::FindMedic), "FindMedic"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.text);
  std::string label;
  print_move_label(label, MoveKind::TakeCover, SpotCause::ShotHeard);
  EXPECT_EQ(label, "TakeCover+ShotHeard");
  // Emptied so that the second expected text cannot depend on what the first call left in the
  // string. Without a cause there must be no "+" either.
  label.clear();
  print_move_label(label, MoveKind::Fight, std::nullopt);
  EXPECT_EQ(label, "Fight");
}

// The numbers follow from the order of declaration, so an enumerator put in before one of these
// shifts it and fails the test. One that is added after the checked name leaves the numbers here
// as they are.
TEST(PrintedForm, TheOrderGivesTheValues) {
  EXPECT_EQ(static_cast<int>(AreaKind::Far), 3);
  EXPECT_EQ(static_cast<int>(craft::VehicleKind::Other), 9);
  EXPECT_EQ(static_cast<int>(trip::TravelKind::Air), 2);
  EXPECT_EQ(static_cast<int>(MoveKind::FindMedic), 10);
  EXPECT_EQ(static_cast<int>(SpotCause::Heard), 2);
  EXPECT_EQ(static_cast<int>(ManoeuvreTag::Failed), 5);
}

}  // namespace
