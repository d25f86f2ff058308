// The split's keys, orders and selections: the total order of keys, the eight-lane minimum, the strict limits of
// the near-unit filters, and the index tie-breaks that make every order total.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "bots/plans/split_lists.h"

namespace {

using bots::FlagInfo;
using bots::Vec3;
using split::Assignment;
using split::AssignmentKind;
using split::MAX_KEY;
using split::SplitUnit;

// Its negation is a key of its own in the order test, because there the sign of a NaN counts.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Leaving out prev gives a unit that was not going to any flag, which differs from one going to
// flag 0.
SplitUnit unit_at(std::vector<Vec3> positions, std::optional<uint64_t> prev = std::nullopt) {
  return SplitUnit{.prev_flag = prev, .positions = std::move(positions)};
}

// The last two arguments are in play and reachable, in that order: flag_at(0, 0, 2, 0) is out of
// play, flag_at(0, 0, 2, 1, 0) is in play but out of reach.
FlagInfo flag_at(float x, float z, int32_t owner = 0, uint8_t in_play = 1, uint8_t reachable = 1) {
  return FlagInfo{.position = {x, 0, z}, .owner = owner, .radius = 10, .in_play = in_play, .reachable = reachable};
}

TEST(SplitKeys, MinusZeroBeforePlusZeroAndNaNAfterEveryNumber) {
  const float inf = std::numeric_limits<float>::infinity();
  // In ascending total order.
  const float keys[] = {-NaN, -inf, -MAX_KEY, -1.0f, -0.0f, 0.0f, 1e-45f, 1.0f, MAX_KEY, inf, NaN};
  // Every ordered pair is tried, a key against itself too, so i < j also demands that no key is
  // less than itself and that two keys are never less than each other. -NaN stands before -inf,
  // and -0.0f before 0.0f, though == calls the zeros equal.
  for (size_t i = 0; i < std::size(keys); ++i)
    for (size_t j = 0; j < std::size(keys); ++j)
      EXPECT_EQ(split::key_less(keys[i], keys[j]), i < j) << i << " " << j;
}

// Lengths from 0 to 40 give empty lists, lists shorter than eight, whole groups of eight and
// groups with a rest, such as 13 = 8 + 5. The fixed seed makes a failing list number repeatable.
TEST(SplitKeys, EightLaneMinimumEqualsThePlainOneOverRandomListsWithNaN) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<float> coord(-2000.0f, 2000.0f);
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> nan_one_in(0, 5);
  for (int list = 0; list < 10000; ++list) {
    std::vector<Vec3> points(static_cast<size_t>(length(gen)));
    // About one point in six gets a NaN x, which makes its ground distance NaN.
    for (Vec3& p : points) p = {nan_one_in(gen) == 0 ? NaN : coord(gen), coord(gen), coord(gen)};
    const Vec3 q{coord(gen), 0, coord(gen)};
    // Starting at MAX_KEY settles the result for a list that is empty or holds only NaN points.
    float plain = MAX_KEY;
    for (const Vec3& p : points) {
      const float d = split::ground_distance(p, q);
      if (!std::isnan(d) && d < plain) plain = d;
    }
    // Compared as bits, since a float comparison would let a minus zero pass for plus zero.
    ASSERT_EQ(std::bit_cast<uint32_t>(split::min_distance(points, q)), std::bit_cast<uint32_t>(plain)) << list;
  }
}

TEST(SplitKeys, AUnitWithoutPositionsIsAtMaxAndHeightsNeverCount) {
  const SplitUnit none;
  EXPECT_EQ(split::first_distance(none, {}), MAX_KEY);
  EXPECT_EQ(split::nearest_distance(none, {}), MAX_KEY);
  const std::vector<FlagInfo> flags = {flag_at(3, 4)};
  const std::vector<uint64_t> all = {0};
  EXPECT_EQ(split::first_to_flags(none, flags, all), MAX_KEY);
  // An empty list of flags gives MAX_KEY as well, even for a unit that has a position.
  EXPECT_EQ(split::first_to_flags(unit_at({{0, 0, 0}}), flags, {}), MAX_KEY);
  EXPECT_EQ(split::first_distance(unit_at({{3, 500, 4}}), {3, -20, 4}), 0.0f);
  // The flag lies at (3, 4) on the ground, so the distance is 5 whatever the height of 900.
  EXPECT_EQ(split::first_to_flags(unit_at({{0, 900, 0}}), flags, all), 5.0f);
  // A NaN position is skipped by the nearest distance, not by the first.
  const SplitUnit nan_first = unit_at({{NaN, 0, 0}, {6, 0, 8}});
  EXPECT_EQ(split::nearest_distance(nan_first, {}), 10.0f);
  EXPECT_TRUE(std::isnan(split::first_distance(nan_first, {})));
}

struct NearCase {
  const char* name;
  float x;         // the unit's only person, on the x axis from the flag at the origin
  bool urgent;     // answers with urgency_m 150
  bool defends;    // defends with defend_m 400
};

TEST(SplitLists, TheNearFiltersAreStrictAtTheirLimits) {
  const NearCase cases[] = {
      {"exactly urgency_m", 150.0f, false, true},
      {"just inside urgency_m", std::nextafter(150.0f, 0.0f), true, true},
      {"exactly defend_m", 400.0f, false, false},
      {"just inside defend_m", std::nextafter(400.0f, 0.0f), false, true},
      {"NaN", NaN, false, false},
  };
  for (const NearCase& c : cases) {
    // The second unit has no positions and must drop out in every case, so the expected list is
    // {0} or empty.
    const std::vector<SplitUnit> units = {unit_at({{c.x, 0, 0}}), SplitUnit{}};
    std::vector<uint64_t> list = {0, 1};
    split::near_units(list, units, {0, 0, 0}, 150.0f);
    EXPECT_EQ(list, c.urgent ? std::vector<uint64_t>{0} : std::vector<uint64_t>{}) << c.name;
    // The filters shrink the list in place, so it is filled again before the second one.
    list = {0, 1};
    split::near_units_first(list, units, {0, 0, 0}, 400.0f);
    EXPECT_EQ(list, c.defends ? std::vector<uint64_t>{0} : std::vector<uint64_t>{}) << c.name;
  }
  // A unit without positions stays out even under an infinite limit.
  const std::vector<SplitUnit> empty = {SplitUnit{}};
  std::vector<uint64_t> list = {0};
  // A unit without positions has the distance MAX_KEY, which is below infinity. A bare comparison
  // with the limit would therefore keep it.
  split::near_units(list, empty, {}, std::numeric_limits<float>::infinity());
  EXPECT_TRUE(list.empty());
}

TEST(SplitOrders, EqualDistancesGoByIndexAndUnitsWithoutPositionsLast) {
  const std::vector<SplitUnit> units = {SplitUnit{}, unit_at({{0, 0, 10}}), unit_at({{10, 0, 0}}),
                                        unit_at({{NaN, 0, 0}, {0, 0, 5}}), SplitUnit{}};
  std::vector<uint64_t> order = {4, 2, 0, 1, 3};
  // Unit 3 leads at 5, its NaN position being skipped. Units 1 and 2 tie at 10 and units 0 and 4
  // at MAX_KEY; the input holds 2 before 1 and 4 before 0, so merely keeping the input order on
  // ties would fail.
  split::urgent_order(order, units, {0, 0, 0});
  EXPECT_EQ(order, (std::vector<uint64_t>{3, 1, 2, 0, 4}));
}

TEST(SplitOrders, UnitsAlreadyGoingToTheFlagComeFirst) {
  const std::vector<FlagInfo> flags = {flag_at(0, 0), flag_at(1000, 0)};
  const std::vector<SplitUnit> units = {unit_at({{10, 0, 0}}), unit_at({{300, 0, 0}}, 0), unit_at({{5, 0, 0}}, 1),
                                        unit_at({{NaN, 0, 0}}), unit_at({{200, 0, 0}}, 0)};
  std::vector<uint64_t> order = {0, 1, 2, 3, 4};
  // Units 4 and 1 were going to flag 0 and lead at 200 and 300. Unit 2 is nearest at 5, but its
  // earlier flag is 1, so it only heads the rest, before unit 0 at 10.
  split::defend_order(order, units, 0, flags);
  EXPECT_EQ(order, (std::vector<uint64_t>{4, 1, 2, 0, 3}));  // a NaN first position sorts after every number

  // The share: a unit going to any target first, then by first distance to the nearest target.
  const std::vector<uint64_t> targets = {1};
  order = {0, 1, 2, 3, 4};
  // Measured to flag 1 at x = 1000, unit 2 leads from 995 away because it was going there. Units
  // 1, 4 and 0 follow at 700, 800 and 990.
  split::share_order(order, units, flags, targets);
  EXPECT_EQ(order, (std::vector<uint64_t>{2, 1, 4, 0, 3}));
}

TEST(SplitOrders, AnEmptyReferenceListKeepsIndexOrder) {
  const std::vector<FlagInfo> flags = {flag_at(50, 0), flag_at(10, 0), flag_at(30, 0)};
  std::vector<uint64_t> order = {2, 0, 1};
  split::target_order(order, flags, {});
  EXPECT_EQ(order, (std::vector<uint64_t>{0, 1, 2}));
  split::own_flag_order(order, flags, {});
  EXPECT_EQ(order, (std::vector<uint64_t>{0, 1, 2}));
  const std::vector<Vec3> anchors = {{0, 0, 0}};
  // From the anchor at the origin the flags lie at 50, 10 and 30.
  split::target_order(order, flags, anchors);
  EXPECT_EQ(order, (std::vector<uint64_t>{1, 2, 0}));
  const std::vector<uint64_t> enemy = {0};
  order = {1, 2};
  // From flag 0 at x = 50, flag 2 is 20 away and flag 1 is 40 away.
  split::own_flag_order(order, flags, enemy);
  EXPECT_EQ(order, (std::vector<uint64_t>{2, 1}));
}

// Unit i stands i % 7 from the origin, so 64 units share seven distances and each is held by nine
// or ten of them. The input runs backwards, and every neighbouring pair must rise by distance,
// then by index.
TEST(SplitOrders, LongListsSortAsShortOnes) {
  std::vector<SplitUnit> units;
  for (int i = 0; i < 64; ++i) units.push_back(unit_at({{static_cast<float>(i % 7), 0, 0}}));
  std::vector<uint64_t> order;
  for (uint64_t i = 64; i-- > 0;) order.push_back(i);
  split::urgent_order(order, units, {0, 0, 0});
  for (size_t n = 1; n < order.size(); ++n) {
    const uint64_t a = order[n - 1], b = order[n];
    EXPECT_TRUE(a % 7 < b % 7 || (a % 7 == b % 7 && a < b)) << n;
  }
}

TEST(SplitLists, FlagSelectionsByOwnerInPlayAndReach) {
  // 0 nobody's, 1 own, 2 enemy not in play, 3 enemy unreachable, 4 enemy reachable.
  const std::vector<FlagInfo> flags = {flag_at(0, 0, 0), flag_at(0, 0, 1), flag_at(0, 0, 2, 0),
                                       flag_at(0, 0, 2, 1, 0), flag_at(0, 0, 2)};
  std::vector<uint64_t> in_play, out;
  split::in_play_flags(flags, in_play);
  EXPECT_EQ(in_play, (std::vector<uint64_t>{0, 1, 3, 4}));
  split::own_flags(in_play, flags, 1, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{1}));
  // Open leaves out flag 3, which cannot be reached, while other_flags below keeps it; both count
  // nobody's flag 0.
  split::open_flags(in_play, flags, 1, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{0, 4}));
  split::other_flags(in_play, flags, 1, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{0, 3, 4}));
  split::enemy_flags(flags, 1, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{2, 3, 4}));  // in play or not
  // A copy, because out is the output of the next call and cannot also be its input.
  const std::vector<uint64_t> enemy = out;
  split::reachable_flags(enemy, flags, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{2, 4}));
  split::in_play_flags({}, out);
  EXPECT_TRUE(out.empty());
}

TEST(SplitLists, FreeUnitsHavePeopleAndNoFlagYet) {
  const std::vector<SplitUnit> units = {unit_at({{0, 0, 0}}), SplitUnit{}, unit_at({{1, 0, 1}}),
                                        unit_at({{2, 0, 2}})};
  // Unit 3 is assigned to flag 0, so an assignment must be told by whether a flag is set, not by
  // its value. Unit 1 has no flag but no people either.
  const std::vector<Assignment> assignments = {{}, {}, {.flag = 3, .kind = AssignmentKind::Urgent},
                                               {.flag = 0, .kind = AssignmentKind::Sent}};
  // The stale 99 shows that the list is replaced, not added to.
  std::vector<uint64_t> out = {99};
  split::free_units(assignments, units, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{0}));
}

TEST(SplitLists, ReferencePointsSkipUnitsWithoutPositions) {
  const std::vector<SplitUnit> units = {unit_at({{1, 0, 1}, {9, 0, 9}}), SplitUnit{}, unit_at({{3, 0, 3}})};
  const std::vector<uint64_t> all = {0, 1, 2};
  std::vector<Vec3> out;
  // Each unit gives only its first position, so (9, 0, 9) does not appear.
  split::unit_points(all, units, out);
  EXPECT_EQ(out, (std::vector<Vec3>{{1, 0, 1}, {3, 0, 3}}));
  const std::vector<FlagInfo> flags = {flag_at(5, 6), flag_at(7, 8)};
  // A flag listed twice gives its point twice, and the points follow the list's order, not the
  // index order.
  const std::vector<uint64_t> twice = {1, 1, 0};
  split::flag_points(twice, flags, out);
  EXPECT_EQ(out, (std::vector<Vec3>{{7, 0, 8}, {7, 0, 8}, {5, 0, 6}}));
}

TEST(FlagsOthers, DropsEveryEqualEntry) {
  std::vector<uint64_t> out;
  const std::vector<uint64_t> list = {4, 7, 4, 9};
  flags::others(list, 4, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{7, 9}));
  flags::others(list, 5, out);
  EXPECT_EQ(out, list);
  const std::vector<uint64_t> fours = {4, 4};
  flags::others(fours, 4, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
