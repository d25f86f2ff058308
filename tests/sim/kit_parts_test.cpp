// The active kit part reader: the record of an ActiveKitPart template with its defaults, the input names, the
// condition masks and the kit items a kit template names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/create/kit_parts.h"
#include "support/object_level.h"

namespace sim {
namespace {

// These tests check how script words become input numbers and condition bits, and then how both
// end up in the record of a kit part. The first two call the name lookups directly. The last one
// builds a level from a script, reads single parts by template name and finally collects the items
// of a whole kit, which depends on the same part reader rules.
TEST(KitInputNames, PrefixCaseAndNamesWithoutAnInput) {
  struct Case {
    const char* text;
    std::optional<uint64_t> index;
  };
  // The prefix "c_" may be left out, and the rest is matched whole and without regard to case.
  // PINone has an index of its own, 55, unlike names that give no input at all.
  const Case cases[] = {
      {"c_PIAltFire", 23},  {"PIAltFire", 23},      {"C_PIAltFire", std::nullopt},  // the prefix only in lower case
      {"pialtfire", 23},    {"PIFire2", 8},         {"PIScreenShot", std::nullopt},
      {"PIChangeView", std::nullopt}, {"c_PIMenuSelect9", 22}, {"PISayAll", 44},    {"PIZoomMap", 51},
      {"PINone", 55},       {"c_", std::nullopt},   {"", std::nullopt},             {"PIAltFir", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(create::kit_input_by_name(c.text), c.index) << c.text;
}

TEST(KitConditions, NamesAndNumbers) {
  struct Case {
    const char* text;
    uint32_t bits;
  };
  // Names work in short or prefixed form and in any case, and two spellings of swimming give the
  // same bit. A number is taken as the bits themselves; a bare sign or an unknown word gives 0,
  // which adds nothing to a mask.
  const Case cases[] = {{"Lying", 64}, {"c_ASMIsSwimming", 8}, {"swiming", 8}, {"c_asmhideweapon", 2},
                        {"+12", 12},   {"+", 0},               {"-", 0},       {"crouch", 0}};
  for (const Case& c : cases) EXPECT_EQ(create::firearm_condition(c.text), c.bits) << c.text;
}

TEST(ActiveKitParts, ValuesDefaultsAndTheKitsItems) {
  testing::ObjectLevel o(
      "ObjectTemplate.create ActiveKitPart Pack\r\n"
      "ObjectTemplate.setTrigger c_PIAltFire\r\n"
      "ObjectTemplate.setActivater PIFire2\r\n"
      "ObjectTemplate.setActiveAcceleration 0/20/1.5\r\n"
      "ObjectTemplate.setPassiveAcceleration 0/1\r\n"
      "ObjectTemplate.addToPossitiveMask lying\r\n"
      "ObjectTemplate.addToPossitiveMask c_asmiscrouching\r\n"
      "ObjectTemplate.addToPossitiveMask\r\n"
      "ObjectTemplate.addToNegativeMask 4\r\n"
      "ObjectTemplate.burstFrequency 4\r\n"
      "ObjectTemplate.activeHeatIncrement 3\r\n"
      "ObjectTemplate.passiveHeatIncrement x\r\n"
      "ObjectTemplate.coolingFactor 1.5\r\n"
      "ObjectTemplate.damping 0.5\r\n"
      "ObjectTemplate.overrideAirMovementInhibitations -0\r\n"
      "ObjectTemplate.create ActiveKitPart Plain\r\n"
      "ObjectTemplate.setTrigger PIScreenShot\r\n"
      "ObjectTemplate.burstFrequency 0\r\n"
      "ObjectTemplate.overrideAirMovementInhibitations nan\r\n"
      "ObjectTemplate.create SimpleObject Crate\r\n"
      "ObjectTemplate.create Kit Kit_Engineer\r\n"
      "ObjectTemplate.addTemplate Crate\r\n"
      "ObjectTemplate.addTemplate Pack\r\n"
      "ObjectTemplate.addTemplate Missing\r\n"
      "ObjectTemplate.addTemplate\r\n"
      "ObjectTemplate.addTemplate plain\r\n");
  const con::TemplateRegistry& registry = o.level().registry;
  EXPECT_FALSE(create::read_active_kit_part(registry, "Crate")) << "another kind";
  EXPECT_FALSE(create::read_active_kit_part(registry, "Missing"));

  // The lookup ignores letter case, but the record keeps the name as the script wrote it.
  const auto pack = create::read_active_kit_part(registry, "pack");
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->name, "Pack");
  EXPECT_EQ(pack->trigger, 23u);
  EXPECT_EQ(pack->activater, 8u);
  EXPECT_EQ(pack->active_acceleration, (Vec3{0, 20, 1.5f}));
  EXPECT_EQ(pack->passive_acceleration, (Vec3{0, 0, 0})) << "two numbers are no triple";
  // Repeated mask lines are joined bit by bit: lying gives 64 and crouching 32, together 96. The
  // line without a word adds nothing.
  EXPECT_EQ(pack->positive_mask, 64u | 32u);
  EXPECT_EQ(pack->negative_mask, 4u);
  // The script gives bursts per second and the record holds the time between them, 1 / 4 = 0.25.
  EXPECT_FLOAT_EQ(pack->burst_period, 0.25f);
  // Heat and cooling are given per second and stored per tick of 1/30 second: 3 / 30 = 0.1, and
  // 1.5 / 30 = 0.05 below.
  EXPECT_FLOAT_EQ(pack->active_heat_per_tick, 0.1f);
  EXPECT_EQ(pack->passive_heat_per_tick, 0.0f) << "unparsable gives 0";
  EXPECT_FLOAT_EQ(pack->cooling_per_tick, 0.05f);
  EXPECT_EQ(pack->damping, 0.5f);
  EXPECT_FALSE(pack->override_air_movement) << "-0 is zero";

  const auto plain = create::read_active_kit_part(registry, "Plain");
  ASSERT_TRUE(plain);
  // A name without an input ends up the same as a missing line, as the activater shows.
  EXPECT_EQ(plain->trigger, INPUT_NONE);
  EXPECT_EQ(plain->activater, INPUT_NONE);
  // A frequency of 0 gives a period of 0 and not an infinite one from dividing by it.
  EXPECT_EQ(plain->burst_period, 0.0f);
  EXPECT_EQ(plain->damping, 1.0f);
  EXPECT_TRUE(plain->override_air_movement) << "not-a-number is not zero";

  // Of the kit's addTemplate lines only those naming an ActiveKitPart give items, in script order.
  const std::vector<KitItem> items = create::read_active_kit_parts(registry, "Kit_Engineer");
  // Crate is another kind, Missing does not exist and one line has no name, so two of the five
  // lines remain; "plain" still finds Plain.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].part->name, "Pack");
  // The starting state differs between parts: Pack, which has a trigger and an activater, begins
  // as SwitchedOff, while Plain, which has neither, begins as Off.
  EXPECT_EQ(items[0].state, KitPartMode::SwitchedOff);
  EXPECT_EQ(items[1].part->name, "Plain");
  EXPECT_EQ(items[1].state, KitPartMode::Off);
  EXPECT_EQ(items[1].heat, 0.0f);
  EXPECT_EQ(items[1].timer, 0.0f);
  EXPECT_FALSE(items[1].granted);
  // An unknown kit name gives an empty list, not a failure.
  EXPECT_TRUE(create::read_active_kit_parts(registry, "Nothing").empty());
}

}  // namespace
}  // namespace sim
