// Team think's lists: heat points at their edges (weights summing to exactly 0.05, a cell 1000 m off, heat
// weights 0.7 and 1.2, NaN mates), recent report points (a report exactly `report_s` old), forgetting a given-up
// flag, copying vehicle records, the legs of a failed trip, and whole metres (-0.7 -> 0, 3e9 -> 2147483647).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bots/plans/think_lists.h"

namespace {

using bots::Contact;
using bots::Mate;
using bots::Vec3;
using think::Cell;
using think::HeatPoint;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Ground rising with x, so a point's y shows it came from the view.
class SlopeWorld final : public bots::WorldView {
 public:
  bots::Connected nav_connected(Vec3, Vec3, float) const override { return bots::Connected::Yes; }
  bool crosses_water(Vec3, Vec3) const override { return false; }
  float ground(float x, float) const override { return x / 16; }
  float water_level() const override { return 0; }
  bool open_above(float, float, float) const override { return true; }
  std::optional<float> route_cost(Vec3, Vec3, float) const override { return std::nullopt; }
  void route(Vec3, Vec3, float, float, std::vector<Vec3>& way) const override { way.clear(); }
};

std::vector<Mate> mates_at(Vec3 p, int n) {
  std::vector<Mate> mates;
  for (int i = 0; i < n; ++i) mates.push_back({.in_vehicle = static_cast<uint64_t>(i % 2), .player = uint64_t(i),
                                               .position = p});
  return mates;
}

TEST(HeatPoints, CellsAreWeightedByTheUnitsNearThem) {
  const think::Cells cells = {
      {{0, 0}, {0.5f, 0.5f}},     // centre (16, 16)
      {{1, 0}, {0.03f, 0.02f}},   // sums to 0.05: not hot enough
      {{-9, 3}, {0.04f, 0.02f}},  // centre (-272, 112), first in key order
  };
  std::vector<HeatPoint> out;
  // Two units (one riding) at the first cell's centre, none within 150 m of the third.
  std::vector<Mate> mates = mates_at({16, 0, 16}, 2);
  think::heat_points(cells, {0, 0, 0}, mates, SlopeWorld{}, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].weight, 0.2f * 0.06f);
  EXPECT_EQ(out[0].point, (Vec3{-272, -17, 112}));
  EXPECT_FLOAT_EQ(out[1].weight, 0.7f);
  EXPECT_EQ(out[1].point, (Vec3{16, 1, 16}));

  mates = mates_at({16, 0, 16}, 8);
  mates.push_back({.player = 99, .position = {NaN, 0, NaN}});  // a NaN unit is near nothing
  think::heat_points(cells, {0, 0, 0}, mates, SlopeWorld{}, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[1].weight, 1.2f);
}

TEST(HeatPoints, OnlyCellsNearerThan1000MetresToTheCentreCount) {
  // Centre (16, 16); the side's centre 1000 m off on x, then a little nearer.
  const think::Cells cells = {{{0, 0}, {1, 0}}};
  std::vector<HeatPoint> out;
  think::heat_points(cells, {1016, 0, 16}, {}, SlopeWorld{}, out);
  EXPECT_TRUE(out.empty());
  think::heat_points(cells, {1015.9f, 0, 16}, {}, SlopeWorld{}, out);
  EXPECT_EQ(out.size(), 1u);
  think::heat_points(cells, {NaN, 0, 0}, {}, SlopeWorld{}, out);
  EXPECT_TRUE(out.empty());
}

TEST(HeatPoints, TheExtremeCellsHaveTheirCentres) {
  const int32_t top = std::numeric_limits<int32_t>::max();
  const int32_t bottom = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(think::cell_centre(Cell{top, bottom}),
            (Vec3{static_cast<float>(32.0 * (top + 0.5)), 0, static_cast<float>(32.0 * (bottom + 0.5))}));
  EXPECT_EQ(think::cell_centre(Cell{-1, 0}), (Vec3{-16, 0, 16}));
}

TEST(RecentReports, AReportExactlyReportSOldIsNotRecent) {
  const std::vector<Contact> reports = {
      {.time = 90, .position = {1, 0, 1}},     // exactly 10 s old
      {.time = 90.5, .position = {2, 0, 2}},
      {.time = std::nan(""), .position = {3, 0, 3}},
      {.time = 101, .position = {4, 0, 4}},    // from the future: still younger
  };
  std::vector<Vec3> out;
  think::recent_report_points(reports, 100, 10, out);
  EXPECT_EQ(out, (std::vector<Vec3>{{2, 0, 2}, {4, 0, 4}}));
}

TEST(ThinkChores, ForgettingAFlagKeepsTheOtherEntriesInOrder) {
  std::vector<squad::Avoid> avoid = {{3, 10}, {1, 20}, {3, 30}, {2, 40}};
  think::forget_given_up(avoid, 3);
  EXPECT_EQ(avoid, (std::vector<squad::Avoid>{{1, 20}, {2, 40}}));
  think::forget_given_up(avoid, 7);
  EXPECT_EQ(avoid.size(), 2u);
}

TEST(ThinkChores, ACopyOfTheVehiclesHasItsOwnSeatLists) {
  std::vector<bots::VehicleRecord> vehicles = {{.open_seats = {0, 2}, .row = 5}, {.open_seats = {1}, .row = 6}};
  std::vector<bots::VehicleRecord> copy = {{.open_seats = {9, 9, 9}, .row = 1}};
  think::copy_vehicles(vehicles, copy);
  vehicles[0].open_seats.push_back(3);
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[0].row, 5u);
  EXPECT_EQ(copy[0].open_seats, (std::vector<uint64_t>{0, 2}));
  EXPECT_EQ(copy[1].open_seats, (std::vector<uint64_t>{1}));
}

TEST(ThinkChores, TheLegHeadsOfATripAreItsTravelsAndVehicles) {
  trip::Trip trip = trip::new_trip(4, {0, 0, 0}, 0);
  trip.legs = {};
  ASSERT_TRUE(trip.legs.push({.travel = trip::TravelKind::Air, .vehicle = 12, .mode = trip::AirMode::Rotor}));
  ASSERT_TRUE(trip.legs.push({.travel = trip::TravelKind::Ground, .vehicle = 3}));
  std::vector<trip::LegKind> out = {{}, {}, {}};
  think::leg_heads(trip, out);
  EXPECT_EQ(out, (std::vector<trip::LegKind>{{trip::TravelKind::Air, 12}, {trip::TravelKind::Ground, 0}}));
  EXPECT_EQ(trip::text(out), "[Air(12), Ground]");
}

TEST(WholeMetres, MetresAreCutTowardZeroAndSaturate) {
  const struct {
    float metres;
    int32_t whole;
  } cases[] = {
      {-0.7f, 0}, {0.7f, 0}, {-1.5f, -1}, {599.99f, 599}, {3.0e9f, 2147483647}, {-3.0e9f, -2147483647 - 1},
      {2147483520.0f, 2147483520}, {NaN, 0}, {std::numeric_limits<float>::infinity(), 2147483647},
      {-std::numeric_limits<float>::infinity(), -2147483647 - 1}, {-0.0f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(think::whole_metres(c.metres), c.whole) << c.metres;
}

}  // namespace
