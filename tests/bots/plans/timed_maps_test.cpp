// The pruning of the timed maps at their edges: presence times exactly 300 s old and lists already empty, cells
// at a weight sum of exactly 0.001 and NaN, the claims of other members 5 s and 2 s old while the asking member's
// own stays, and the air wing's pilot assignments for seated, walking and absent pilots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bots/plans/timed_maps.h"

namespace {

using bots::Mate;
using bots::VehicleKind;
using bots::VehicleRecord;
using team::Claim;
using team::Claims;
using think::Cell;
using think::CellWeights;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(TimedMaps, TimeListsKeepTheirRecentTimesInOrderAndEmptyListsGo) {
  think::TimeLists lists = {
      {1, {100, 350, 399.5, 50}},  // 100 is exactly 300 s old at 400
      {2, {10, 20}},               // all too old
      {3, {}},                     // already empty
      {4, {std::nan("")}},         // a NaN age condemns
      {5, {399}},
  };
  EXPECT_EQ(think::prune_time_lists(lists, 400), 3u);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists.at(1), (std::vector<double>{350, 399.5}));
  EXPECT_EQ(lists.at(5), (std::vector<double>{399}));
}

TEST(TimedMaps, CellsDecayAndGoAtASumOfAThousandthOrLess) {
  think::Cells cells = {
      {{0, 0}, {0.0006f, 0.0004f}},  // sums to 0.001: goes
      {{0, 1}, {0.0006f, 0.0005f}},  // stays
      {{-3, 2}, {NaN, 1}},           // NaN: goes
      {{5, -5}, {0, 0}},
  };
  EXPECT_EQ(think::decay_cells(cells, 1.0f), 3u);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells.begin()->first, (Cell{0, 1}));

  think::Cells fading = {{{2, 2}, {1.0f, 0.5f}}, {{3, 3}, {0.0012f, 0}}};
  const float f = std::exp2(-45.0f / 90);  // 45 s since the last step
  EXPECT_EQ(think::decay_cells(fading, f), 1u);
  ASSERT_EQ(fading.size(), 1u);
  EXPECT_FLOAT_EQ(fading.at({2, 2}).w1, f);
  EXPECT_FLOAT_EQ(fading.at({2, 2}).w2, 0.5f * f);
}

TEST(TimedMaps, ClaimsOfOtherMembersLapseButTheAskingMembersOwnStays) {
  struct Case {
    double limit_s;
    std::vector<uint64_t> left;
  };
  // At now = 100: member 1's claim is 50 s old, 2's exactly 5 s, 3's 4.9 s, 4's exactly 2 s, 5's 1.5 s, 6's NaN.
  for (const Case& c : {Case{team::BOMB_CLAIM_S, {1, 3, 4, 5}}, Case{team::SHORT_CLAIM_S, {1, 5}}}) {
    Claims claims = {{1, {9, 50}}, {2, {9, 95}}, {3, {9, 95.1}}, {4, {9, 98}}, {5, {9, 98.5}}, {6, {9, std::nan("")}}};
    team::prune_claims(claims, 1, 100, c.limit_s);
    std::vector<uint64_t> left;
    for (const auto& [member, claim] : claims) left.push_back(member);
    EXPECT_EQ(left, c.left) << c.limit_s;
  }
}

VehicleRecord plane(uint64_t row, std::vector<uint64_t> open, float health) {
  return VehicleRecord{.open_seats = open, .row = row, .seats = open.size(), .seat_count = 2,
                       .position = {0, 10, 0}, .health = health, .kind = VehicleKind::Plane};
}

TEST(TimedMaps, PilotAssignmentsHoldForTheirPilotsState) {
  struct Case {
    std::string name;
    std::vector<Mate> mates;
    std::vector<VehicleRecord> vehicles;
    double deadline = 50;
    std::map<uint64_t, uint64_t> kits;
    bool kept = false;
  };
  const Mate walking{.player = 3};
  const Mate in_it{.in_vehicle = 1, .vehicle = 7, .player = 3};
  const Mate elsewhere{.in_vehicle = 1, .vehicle = 8, .player = 3};
  const std::vector<Case> cases = {
      {"walking, in time, seat 0 free, sound", {walking}, {plane(7, {0, 1}, 0.8f)}, 50, {}, true},
      {"walking, the deadline has passed", {walking}, {plane(7, {0, 1}, 0.8f)}, 40, {}, false},
      {"walking, somebody flies it", {walking}, {plane(7, {1}, 0.8f)}, 50, {}, false},
      {"walking, the plane at health 0.3", {walking}, {plane(7, {0, 1}, 0.3f)}, 50, {}, false},
      {"walking, the plane is gone", {walking}, {plane(9, {0, 1}, 0.8f)}, 50, {}, false},
      {"seated in it, damaged and late", {in_it}, {plane(7, {1}, 0.1f)}, 0, {}, true},
      {"seated in another vehicle", {elsewhere}, {plane(7, {0, 1}, 0.8f)}, 50, {}, false},
      {"absent with a kit, in time", {}, {}, 50, {{3, 1}}, true},
      {"absent with a kit, late", {}, {}, 40, {{3, 1}}, false},
      {"absent without a kit", {Mate{.player = 4}}, {plane(7, {0, 1}, 0.8f)}, 50, {{4, 1}}, false},
  };
  for (const Case& c : cases) {
    Claims pilots = {{7, Claim{.id = 3, .time = c.deadline}}};
    think::prune_aircraft_claims(pilots, c.mates, c.vehicles, 40, c.kits);
    EXPECT_EQ(pilots.size(), c.kept ? 1u : 0u) << c.name;
  }
}

}  // namespace
