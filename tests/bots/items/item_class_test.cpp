// Kit item classes over names as the demo game and real mods write them: mixed case, prefixes, digits, names that
// hold words of two lists, and bytes outside ASCII.
#include "bots/items/item_class.h"

#include <gtest/gtest.h>

#include <string>

namespace weapons {
namespace {

using enum ItemClass;

struct Case {
  std::string_view name;
  ItemClass with_repeating;  // item_class(name, Repeating)
  bool launcher;
  bool pistol;
};

constexpr Case CASES[] = {
    // The demo game's hand weapons.
    {"Colt", Pistol, false, true},
    {"Thompson", Repeating, false, false},
    {"Kar98k", Repeating, false, false},
    {"MP40", Repeating, false, false},
    // Names as mods write them.
    {"", Repeating, false, false},
    {"Bazooka", Launcher, true, false},
    {"BAZOOKA", Launcher, true, false},
    {"us_bAzOoKa_M1A1", Launcher, true, false},
    {"PanzerSchreck", Launcher, true, false},
    {"Panzershreck", Launcher, true, false},
    {"PIAT", Launcher, true, false},
    {"Rocket_Launcher2", Launcher, true, false},
    {"RPG7", Repeating, true, false},
    {"DC_RPG-7V", Repeating, true, false},
    {"AT4", Repeating, true, false},
    {"M72_LAW", Repeating, true, false},
    {"Flechette_Launcher", Repeating, true, false},
    {"CarlGustav84", Repeating, true, false},
    {"Carl_Gustav", Repeating, true, false},
    {"SMAW", Repeating, true, false},
    {"PLX", Repeating, true, false},
    {"Lawnmower", Repeating, true, false},  // "law" anywhere counts
    {"Flat4Wheel", Repeating, true, false},  // and so does "at4"
    {"StickGrenade", Grenade, false, false},
    {"RifleGrenade_Rocket", Grenade, false, false},
    {"PanzerschreckGrenade", Grenade, false, false},
    {"Knife", Gear, false, false},
    {"KnifePistol", Gear, false, false},  // gear comes first, and "pistol" is no word of the extra list
    {"Medpack", Gear, false, false},
    {"RepairPack_Wrench", Gear, false, false},
    {"Binoculars", Gear, false, false},
    {"Landmine_AT", Gear, false, false},
    {"ExpPack", Gear, false, false},
    {"Detonator", Gear, false, false},
    {"ExplosiveCharge", Gear, false, false},
    {"RocketKnife", Gear, true, false},
    {"Colt1911", Pistol, false, true},
    {"Walter_P38", Pistol, false, true},
    {"Luger", Pistol, false, true},
    {"Tokarev", Pistol, false, true},
    {"TT33", Pistol, false, true},
    {"Nambu14", Pistol, false, true},
    {"FlarePistol", Pistol, false, true},
    {"Beretta92", Repeating, false, true},
    {"Browning_HiPower", Repeating, false, true},
    {"Makarov", Repeating, false, true},
    {"Glock17", Repeating, false, true},
    {"M1911A1", Repeating, false, true},
    {"DH-17", Repeating, false, true},
    {"DL44_Blaster", Repeating, false, true},
    {"SPRINGFIELD", Repeating, false, false},
    {"\xC3\x89" "P" "\xC3\x89" "E_Bazooka", Launcher, true, false},  // bytes outside ASCII stay as they are
};

TEST(ItemClass, NamesFallIntoTheirClassesInTheListsOrder) {
  for (const Case& c : CASES) {
    EXPECT_EQ(item_class(c.name, Repeating), c.with_repeating) << c.name;
    const ItemClass with_once = c.with_repeating == Repeating ? FireOnce : c.with_repeating;
    EXPECT_EQ(item_class(c.name, FireOnce), with_once) << c.name << ": the default is the caller's";
    EXPECT_EQ(is_launcher(c.name), c.launcher) << c.name;
    EXPECT_EQ(is_pistol(c.name), c.pistol) << c.name;
  }
}

TEST(ItemClass, LettersOutsideAsciiAreComparedAsTheyAre) {
  // "GRENADE" with a capital A-grave (U+00C0) in place of the A is not "grenade".
  const std::string name = "GREN\xC3\x80" "DE";
  EXPECT_EQ(item_class(name, Repeating), Repeating);
  EXPECT_EQ(item_class("Gren\xC3\xA0" "de_Rocket", Repeating), Launcher);
}

TEST(ItemClass, NamesTheClasses) {
  EXPECT_EQ(name(Repeating), "Repeating");
  EXPECT_EQ(name(FireOnce), "FireOnce");
  EXPECT_EQ(name(Launcher), "Launcher");
  EXPECT_EQ(name(Pistol), "Pistol");
  EXPECT_EQ(name(Grenade), "Grenade");
  EXPECT_EQ(name(Gear), "Gear");
  EXPECT_EQ(static_cast<int>(Gear), 5);
}

}  // namespace
}  // namespace weapons
