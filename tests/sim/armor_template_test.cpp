// The armour reader over templates made by running script text: whether an object has armour at all, the
// defaults of a bare armour, the strict number and integer words, the flag words, and the sinking rule that
// decides which after-death timings count.
#include "sim/create/armor_template.h"

#include <gtest/gtest.h>

#include <string>

#include "support/template_fixture.h"

namespace {

using sim::ArmorTemplate;
using sim_test::object_template;
using sim_test::run_script;

// The create line comes first, so the given lines land on Thing as the template then being set up.
// The registry lives only inside this call, and the armour is handed back by value, empty when the
// object has none.
std::optional<ArmorTemplate> armour_of(const std::string& lines) {
  auto registry = run_script("ObjectTemplate.create PlayerControlObject Thing\r\n" + lines);
  return create::read_armor_template(object_template(registry, "Thing"));
}

TEST(ArmorTemplate, OnlyAMissingOrZeroHasArmorMeansNoArmour) {
  struct Case {
    std::string lines;
    bool armour;
  };
  // The last hasArmor or setHasArmor line decides, and its word is compared as text, not as a
  // number: after trimming, "0" means no armour, while "00" and "no" both mean armour. A last line
  // with no word at all also gives none, even after an earlier 1.
  const Case cases[] = {
      {"", false},
      {"ObjectTemplate.hitPoints 400\r\n", false},
      {"ObjectTemplate.hasArmor 0\r\n", false},
      {"ObjectTemplate.setHasArmor \" 0 \"\r\n", false},  // trimmed before the test
      {"ObjectTemplate.hasArmor 1\r\nObjectTemplate.hasArmor\r\n", false},  // the last setting has no word
      {"ObjectTemplate.hasArmor 1\r\n", true},
      {"ObjectTemplate.SetHasArmor 1\r\n", true},
      {"ObjectTemplate.hasArmor 0\r\nObjectTemplate.hasArmor 00\r\n", true},  // only "0" itself says no
      {"ObjectTemplate.hasArmor \"\"\r\n", true},                          // an empty word goes on
      {"ObjectTemplate.hasArmor no\r\n", true},
  };
  // The script text is printed on a failure, so the failing row can be told from the others.
  for (const Case& c : cases) EXPECT_EQ(armour_of(c.lines).has_value(), c.armour) << c.lines;
}

TEST(ArmorTemplate, BareArmourTakesEveryDefault) {
  auto a = armour_of("ObjectTemplate.hasArmor 1\r\n");
  ASSERT_TRUE(a);
  // This compares every field with the struct's own initial values. The lines below pin the
  // numbers themselves, because this comparison alone would still pass if the struct's defaults
  // were changed.
  EXPECT_EQ(*a, ArmorTemplate{});
  EXPECT_EQ(a->material, -1);
  EXPECT_EQ(a->hitpoints, 10.0f);
  EXPECT_EQ(a->maxhitpoints, 10.0f);
  EXPECT_EQ(a->damagemod, 1.0f);
  // The f suffix matters: the float nearest to 0.05 is not equal to the double 0.05, so an exact
  // comparison with the double would fail.
  EXPECT_EQ(a->speedmod, 0.05f);
  EXPECT_EQ(a->explosionradius, 15.0f);
  EXPECT_EQ(a->explosiondamage, 10.0f);
  EXPECT_EQ(a->explosionforce, 150.0f);
  EXPECT_EQ(a->explosionforcemod, 1.0f);
  EXPECT_EQ(a->explosionforcemax, 300.0f);
  EXPECT_EQ(a->explosionmaterial, 204u);
  EXPECT_EQ(a->timetoliveafterdeath, 10.0f);
  EXPECT_EQ(a->timetostartfadeafterdeath, 8.0f);
  EXPECT_EQ(a->deepwaterdamagedelay, 1.0f);
  EXPECT_TRUE(a->fadeattimetoliveafterdeath);
  EXPECT_FALSE(a->damagefromwater);
  EXPECT_FALSE(a->stayasdestroyed);
}

TEST(ArmorTemplate, ValuesReadStrictlyAndFallBackToTheirDefaults) {
  struct Case {
    std::string lines;
    ArmorTemplate want;
  };
  // Fields a row does not name keep their defaults, so each row also claims that its lines change
  // nothing else. A number must fill its whole word: 100hp leaves hitpoints at 10, not 100. An
  // integer that does not fit falls back too: 4294967296 is one past the largest 32-bit unsigned
  // value, so explosionmaterial stays 204. For flags, words other than 0 count as true, even false
  // and the empty word. Designated initialisers must follow the order the fields are declared in,
  // whatever order the script uses.
  const Case cases[] = {
      {"ObjectTemplate.hitPoints 400\r\n", {.hitpoints = 400}},  // maxhitpoints does not follow
      {"ObjectTemplate.hitpoints 1e2\r\n", {.hitpoints = 100}},
      {"ObjectTemplate.hitpoints 100hp\r\n", {}},
      {"ObjectTemplate.hitpoints \" 250 \"\r\n", {.hitpoints = 250}},
      {"ObjectTemplate.hitpoints 300\r\nObjectTemplate.setHitPoints 350\r\n", {.hitpoints = 350}},
      {"ObjectTemplate.maxHitPoints 0.1 extra\r\n", {.maxhitpoints = 0.1f}},
      {"ObjectTemplate.damageMod -0.5\r\n", {.damagemod = -0.5f}},
      {"ObjectTemplate.material -3\r\n", {.material = -3}},
      {"ObjectTemplate.material +12\r\n", {.material = 12}},
      {"ObjectTemplate.material x\r\n", {}},
      {"ObjectTemplate.material -\r\n", {}},
      {"ObjectTemplate.material 99999999999999999999\r\n", {}},
      {"ObjectTemplate.explosionMaterial 3\r\n", {.explosionmaterial = 3}},
      {"ObjectTemplate.explosionMaterial -3\r\n", {}},
      {"ObjectTemplate.explosionMaterial 4294967296\r\n", {}},
      {"ObjectTemplate.explosionMaterial \"\"\r\n", {}},
      {"ObjectTemplate.damageFromWater 0\r\n", {}},
      {"ObjectTemplate.damageFromWater 1\r\n", {.damagefromwater = true}},
      {"ObjectTemplate.damageFromWater false\r\n", {.damagefromwater = true}},
      {"ObjectTemplate.damageFromWater \"\"\r\n", {.damagefromwater = true}},
      {"ObjectTemplate.damageFromWater\r\n", {}},  // no word: false
      {"ObjectTemplate.stayAsDestroyed 1\r\nObjectTemplate.resetWhenRemoved 1\r\n",
       {.resetwhenremoved = true, .stayasdestroyed = true}},
      {"ObjectTemplate.fadeAtTimeToLiveAfterDeath 0\r\n", {.fadeattimetoliveafterdeath = false}},
      {"ObjectTemplate.fadeAtTimeToLiveAfterDeath\r\n", {}},
      {"ObjectTemplate.deepWaterLevel -2\r\nObjectTemplate.deepWaterDamageDelay 5\r\n",
       {.deepwaterdamagedelay = 5, .deepwaterlevel = -2}},
  };
  for (const Case& c : cases) {
    // Without this leading line the reader would return nothing and the row could not be checked.
    auto a = armour_of("ObjectTemplate.hasArmor 1\r\n" + c.lines);
    ASSERT_TRUE(a) << c.lines;
    EXPECT_EQ(*a, c.want) << c.lines;
  }
}

TEST(ArmorTemplate, AfterSinkingOnlyLaterWreckTimingsCount) {
  struct Case {
    std::string lines;
    float time_to_live;
    float start_fade;
    bool fade;
  };
  // The last sinking line is the dividing point, and timings set before it go back to their
  // defaults. In the second row 30 comes before the sinking line, so the time to live is 10; in
  // the third it comes after, so 30 stands. With sinking lines on both sides of the 30, the later
  // one wins and the result is 10 again. The start of the fade and the fade flag follow the same
  // rule, back to 8 and true.
  const Case cases[] = {
      {"ObjectTemplate.timeToLiveAfterDeath 30\r\n", 30, 8, true},
      {"ObjectTemplate.timeToLiveAfterDeath 30\r\nObjectTemplate.speedSinkIntoLandAfterDeath 2\r\n", 10, 8, true},
      {"ObjectTemplate.speedSinkIntoLandAfterDeath 2\r\nObjectTemplate.timeToLiveAfterDeath 30\r\n", 30, 8, true},
      {"ObjectTemplate.setSpeedSinkIntoLandAfterDeath 2\r\nObjectTemplate.setTimeToLiveAfterDeath 30\r\n", 30, 8,
       true},
      // The later of two sinking settings decides.
      {"ObjectTemplate.speedSinkIntoLandAfterDeath 2\r\nObjectTemplate.timeToLiveAfterDeath 30\r\n"
       "ObjectTemplate.speedSinkIntoLandAfterDeath 3\r\n",
       10, 8, true},
      // A value set before and again after: its last setting counts.
      {"ObjectTemplate.timeToLiveAfterDeath 20\r\nObjectTemplate.speedSinkIntoLandAfterDeath 2\r\n"
       "ObjectTemplate.timeToLiveAfterDeath 40\r\n",
       40, 8, true},
      {"ObjectTemplate.timeToStartFadeAfterDeath 3\r\nObjectTemplate.fadeAtTimeToLiveAfterDeath 0\r\n"
       "ObjectTemplate.speedSinkIntoLandAfterDeath 1\r\n",
       10, 8, true},
      {"ObjectTemplate.speedSinkIntoLandAfterDeath 1\r\nObjectTemplate.timeToStartFadeAfterDeath 3\r\n"
       "ObjectTemplate.fadeAtTimeToLiveAfterDeath 0\r\n",
       10, 3, false},
  };
  for (const Case& c : cases) {
    auto a = armour_of("ObjectTemplate.hasArmor 1\r\n" + c.lines);
    ASSERT_TRUE(a) << c.lines;
    // Just the three timings are compared here, so the rows need not say what else a sinking line
    // sets.
    EXPECT_EQ(a->timetoliveafterdeath, c.time_to_live) << c.lines;
    EXPECT_EQ(a->timetostartfadeafterdeath, c.start_fade) << c.lines;
    EXPECT_EQ(a->fadeattimetoliveafterdeath, c.fade) << c.lines;
  }
}

}  // namespace
