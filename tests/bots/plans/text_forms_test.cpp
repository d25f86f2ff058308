// The text forms of move conditions and trip legs as the team traces write them.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "bots/plans/leg_kind.h"
#include "bots/plans/move_conditions.h"

namespace {

using tactics::MoveConditions;
using tactics::MoveConditionTag;
using trip::LegKind;
using trip::TravelKind;

TEST(MoveConditionsText, EveryConditionByNameAndMinDirectnessWithItsValue) {
  // Indexed by the numeric value of the tag, so this order must match the enum; a condition
  // inserted there shifts the names after it. MinDirectness shows 0.0 because the loop below sets
  // no value.
  const char* names[] = {"ReachBefore", "NotTowards", "Unclaimed", "MinDirectness(0.0)", "HiddenCrouch",
                         "SeesStanding", "PeekNear", "MateNear", "MateWatches", "StraightWay"};
  for (uint32_t tag = 0; tag < 10; ++tag) {
    EXPECT_EQ(tactics::text(MoveConditions{.tag = static_cast<MoveConditionTag>(tag)}), names[tag]) << tag;
  }
  // Numbers use the fewest digits that give the same float, so 0.1f is 0.1 and not 0.100000001.
  // Whole values keep a ".0", and very large or small ones use an exponent without a plus sign or
  // padding.
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.25f, "MinDirectness(0.25)"}, {0.5f, "MinDirectness(0.5)"},   {1.0f, "MinDirectness(1.0)"},
      {-2.0f, "MinDirectness(-2.0)"}, {0.1f, "MinDirectness(0.1)"},   {0.7f, "MinDirectness(0.7)"},
      {1e20f, "MinDirectness(1e20)"}, {1.5e-7f, "MinDirectness(1.5e-7)"},
      {std::numeric_limits<float>::quiet_NaN(), "MinDirectness(NaN)"},
      {std::numeric_limits<float>::infinity(), "MinDirectness(inf)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tactics::text(MoveConditions{.tag = MoveConditionTag::MinDirectness, .value = c.value}), c.text);
  }
  EXPECT_EQ(tactics::text(MoveConditions{.tag = MoveConditionTag::PeekNear, .value = 3}), "PeekNear")
      << "only MinDirectness shows its value";
}

TEST(MoveConditionsText, AListIsBracketedAndCommaSeparated) {
  const std::vector<MoveConditions> none;
  EXPECT_EQ(tactics::text(none), "[]");
  // Filled by position, tag then value. The entries around MinDirectness leave the value out, and
  // their text shows none.
  const std::vector<MoveConditions> list = {{MoveConditionTag::ReachBefore},
                                            {MoveConditionTag::MinDirectness, 0.25f},
                                            {MoveConditionTag::StraightWay}};
  EXPECT_EQ(tactics::text(list), "[ReachBefore, MinDirectness(0.25), StraightWay]");
}

TEST(LegKindText, GroundByNameBoatAndAirWithTheirVehicle) {
  EXPECT_EQ(trip::text(LegKind{}), "Ground");
  EXPECT_EQ(trip::text(LegKind{.tag = TravelKind::Boat, .vehicle = 12}), "Boat(12)");
  // Vehicle 0 is printed like any other number and not taken as a missing vehicle.
  EXPECT_EQ(trip::text(LegKind{.tag = TravelKind::Air, .vehicle = 0}), "Air(0)");
  // The largest id must come out in full, which a signed or narrower conversion would spoil.
  EXPECT_EQ(trip::text(LegKind{.tag = TravelKind::Air, .vehicle = UINT64_MAX}), "Air(18446744073709551615)");
  const std::vector<LegKind> none;
  EXPECT_EQ(trip::text(none), "[]");
  // The empty braces rely on Ground being the default travel kind.
  const std::vector<LegKind> legs = {{}, {TravelKind::Boat, 12}, {}};
  EXPECT_EQ(trip::text(legs), "[Ground, Boat(12), Ground]");
}

}  // namespace
