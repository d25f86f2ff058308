// The side's spot reports and the spot messages of vehicle kinds, and the level's kind with its tuning row.
#include <gtest/gtest.h>

#include "bots/team/member_internal.h"

namespace {

using bots::SpotMessage;
using bots::Vec3;

// Pins three rules of the team code with tables of cases: when a second spot report counts as a
// repeat, which message a vehicle kind is called by, and which area kind and tuning row follow
// from a level's summary. Each case of the first table starts from a new team, so the number of
// reports left depends on two calls of note_spot alone. The other tables pass plain values and
// need no team. The two messages here feed the first test and carry the same names and codes that
// the second expects from spot_message.
const SpotMessage ARMOR{.name = "ARMOR_SPOTTED", .code = 14};
const SpotMessage PLANE{.name = "AIRPLANE_SPOTTED", .code = 19};

TEST(SpotReports, TheSameReportWithinHalfASecondAndAMetreIsNotStoredAgain) {
  const struct {
    SpotMessage message;
    Vec3 position;
    double time;
    size_t reports;
  } cases[] = {
      {ARMOR, {10.5f, 0, 0}, 10.4, 1},   // 0.5 m and 0.4 s: the same
      {ARMOR, {11.0f, 0, 0}, 10.2, 2},   // 1.0 m: another
      {ARMOR, {10.0f, 0, 0}, 10.5, 2},   // 0.5 s: another
      {PLANE, {10.0f, 0, 0}, 10.1, 2},   // another message
      {ARMOR, {10.0f, 0.9f, 0}, 9.9, 1}, // height counts toward the metre
      {ARMOR, {10.0f, 0, 0}, 40.0, 1},   // 30 s later the first is dropped first
  };
  // The count alone cannot tell a skipped report from a replaced one: both leave 1, as in the 10.4
  // s and 40.0 s rows. The 9.9 s row comes before the first report, so the time gap counts in
  // either direction.
  for (const auto& c : cases) {
    bots::Team team;
    team::note_spot(team, ARMOR, {10, 0, 0}, 10.0);
    team::note_spot(team, c.message, c.position, c.time);
    EXPECT_EQ(team.spot_reports.size(), c.reports) << c.message.name << " at " << c.time;
  }
}

TEST(SpotReports, EachVehicleKindHasItsMessage) {
  const struct {
    craft::VehicleKind kind;
    const char* name;
    uint64_t code;
  } cases[] = {{craft::VehicleKind::Plane, "AIRPLANE_SPOTTED", 19},  {craft::VehicleKind::Helicopter, "AIRPLANE_SPOTTED", 19},
               {craft::VehicleKind::Airship, "AIRPLANE_SPOTTED", 19}, {craft::VehicleKind::Ship, "SHIP_SPOTTED", 17},
               {craft::VehicleKind::Submarine, "SUBMARINE_SPOTTED", 18}, {craft::VehicleKind::Tank, "ARMOR_SPOTTED", 14},
               {craft::VehicleKind::Walker, "ARMOR_SPOTTED", 14}};
  for (const auto& c : cases) {
    const auto m = team::spot_message(static_cast<uint8_t>(c.kind));
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(m->name, c.name);
    EXPECT_EQ(m->code, c.code);
    EXPECT_EQ(m->local, 0);
  }
  // Values without a message must give an empty result, not a default, up to 255, the largest a
  // uint8_t holds.
  for (uint8_t none : {uint8_t{0}, uint8_t{7}, uint8_t{9}, uint8_t{10}, uint8_t{255}})
    EXPECT_FALSE(team::spot_message(none)) << int{none};
}

TEST(AreaKind, TheSummaryGivesTheKindAndItsRow) {
  const struct {
    bots::Summary s;
    bots::AreaKind kind;
  } cases[] = {
      {{.flags = 2, .neighbour_m = 1200, .width_m = 1200}, bots::AreaKind::Far},
      {{.flags = 4, .neighbour_m = 1100}, bots::AreaKind::Open},
      {{.flags = 4, .neighbour_m = 300, .walkers = 2}, bots::AreaKind::Far},
      {{.flags = 4, .neighbour_m = 300, .walkers = 1}, bots::AreaKind::Open},
      {{.flags = 4, .neighbour_m = 100, .sea = 3}, bots::AreaKind::AirSea},
      {{.flags = 4, .neighbour_m = 149}, bots::AreaKind::City},
      {{.flags = 4, .neighbour_m = 150}, bots::AreaKind::Open},
      {{.flags = 0, .neighbour_m = 0}, bots::AreaKind::Open},
  };
  // Neighbouring rows differ around one edge: 149 m gives City and 150 m Open, two walkers give
  // Far and one Open. With sea = 3 a distance of 100 m gives AirSea, so the sea is decided before
  // City.
  for (const auto& c : cases) EXPECT_EQ(team::area_kind(c.s), c.kind) << bots::printed(c.s);
  const bots::LevelTuning far = team::area_tuning(bots::AreaKind::Far);
  EXPECT_EQ(far.start_delay_s, 6);
  EXPECT_EQ(far.start_chance, 0.97f);
  EXPECT_EQ(far.range_m, 250);
  EXPECT_EQ(far.time_s, 30);
  EXPECT_EQ(team::area_tuning(bots::AreaKind::City).goal_radius_m, 70);
  EXPECT_EQ(team::area_tuning(bots::AreaKind::AirSea).start_delay_s, 14);
  // Open has no numbers of its own: changing a default in LevelTuning changes this row too.
  EXPECT_EQ(team::area_tuning(bots::AreaKind::Open), bots::LevelTuning{});
}

}  // namespace
