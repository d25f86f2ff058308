// Kit roles from the names of the items a kit carries, on the demo game's hand weapons and on kits as mods name
// their items: mixed case, prefixes, digits, words of two lists, words inside longer names.
#include "bots/api/kit_role.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "con-game/templates.h"
#include "game/round_start.h"
#include "support/bot_demo.h"
#include "weapons/soldier/weapons.h"
#include "support/demo_level_queries.h"

namespace bot_api {
namespace {

std::vector<sim::WeaponSummary> kit(std::initializer_list<const char*> names) {
  std::vector<sim::WeaponSummary> out;
  for (const char* n : names) out.push_back(sim::WeaponSummary{.name = n});
  return out;
}

TEST(KitRole, ChosenByTheFirstWordListThatMatchesTheJoinedNames) {
  struct Case {
    std::vector<sim::WeaponSummary> items;
    KitRole role;
  } cases[] = {
      {kit({}), KitRole::Other},
      {kit({"Thompson", "Colt", "StickGrenade"}), KitRole::Other},
      {kit({"Kar98k_Scope", "Luger"}), KitRole::Sniper},
      {kit({"Pistol", "MY_K98"}), KitRole::Sniper},
      {kit({"M1903_Springfield", "Binoculars"}), KitRole::Sniper},
      {kit({"Lee_Enfield_No4"}), KitRole::Sniper},
      {kit({"MP40", "Medikit", "Luger"}), KitRole::Medic},
      {kit({"Medpack", "Wrench"}), KitRole::Medic},  // the medic list is tried first
      {kit({"SW_Bacta_Tank"}), KitRole::Medic},
      {kit({"Paramedics2"}), KitRole::Medic},  // "medic" inside a longer word
      {kit({"Wrench", "Bazooka"}), KitRole::Engineer},
      {kit({"repairTool"}), KitRole::Engineer},
      {kit({"Pliers"}), KitRole::Engineer},
      {kit({"HydroSpanner_Droid"}), KitRole::Engineer},
      {kit({"Bazooka", "Colt"}), KitRole::AntiTank},
      {kit({"PanzerSchreck", "Kar98Scope"}), KitRole::AntiTank},  // anti-tank before sniper
      {kit({"PIAT"}), KitRole::AntiTank},
      {kit({"DC_RPG7"}), KitRole::AntiTank},
      {kit({"AT4"}), KitRole::AntiTank},
      {kit({"M72_LAW"}), KitRole::AntiTank},
      {kit({"Stinger_AA"}), KitRole::AntiTank},
      {kit({"SMAW_Mk153"}), KitRole::AntiTank},
      {kit({"CarlGustav"}), KitRole::AntiTank},
      {kit({"GrenadeLauncher"}), KitRole::AntiTank},
      {kit({"Rocket_Pack"}), KitRole::AntiTank},
      {kit({"Outlaw_Revolver"}), KitRole::AntiTank},  // "law" anywhere in a name counts
      {kit({"med", "ic"}), KitRole::Other},           // a word never spans two names
      {kit({"wren", "ch", "sni", "per"}), KitRole::Other},
  };
  for (const Case& c : cases) {
    std::string names;
    for (const auto& w : c.items) names += std::string(w.name) + " ";
    EXPECT_EQ(kit_role(c.items), c.role) << names << "gave " << name(kit_role(c.items));
  }
}

TEST(KitRole, ItemNamesAreLoweredInAsciiOnly) {
  const auto items = kit({"MedPack", "K98\xC3\x89", ""});
  EXPECT_EQ(kit_item_names(items), (std::vector<std::string>{"medpack", "k98\xC3\x89", ""}));
  EXPECT_EQ(kit_role(kit({"\xC3\x89MEDIC"})), KitRole::Medic);
  EXPECT_EQ(kit_role(kit({"M\xC3\x89" "DIC"})), KitRole::Other);
}

TEST(KitRole, TheDemoGamesHandWeaponsMakeRolesByTheirNames) {
  gamemaker::TempFolder game;
  ASSERT_TRUE(gamemaker::make_demo_game(game.path()));
  std::unique_ptr<sim::Level> level = sim::testing::load_demo_level(game);
  ASSERT_NE(level, nullptr);
  std::vector<std::string> weapons;
  for (const auto& [key, t] : level->registry.templates) {
    if (base::ascii_lower(t.kind) == "handfirearms") weapons.push_back(t.name);
  }
  std::sort(weapons.begin(), weapons.end());
  ASSERT_EQ(weapons, (std::vector<std::string>{"Binoculars", "Colt", "Detonator", "ExpPack", "K98_Scoped", "Kar98k",
                                               "LandMine", "M1_Carbine", "MP40", "Medpack", "RepairPack", "Springfield",
                                               "StickGrenade", "Thompson", "Trial_Carbine", "Walther"}));
  EXPECT_EQ(kit_role(kit({"Walther", "Medpack", "StickGrenade"})), KitRole::Medic);
  EXPECT_EQ(kit_role(kit({"Walther", "RepairPack", "ExpPack", "Detonator", "LandMine"})), KitRole::Engineer);
  EXPECT_EQ(kit_role(kit({"Kar98k", "Colt"})), KitRole::Sniper);
  EXPECT_EQ(kit_role(kit({"Thompson", "Colt"})), KitRole::Other);
  EXPECT_EQ(kit_role(kit({"MP40"})), KitRole::Other);
  EXPECT_EQ(kit_role(kit({"Trial_Carbine"})), KitRole::Other);
}

// The demo level deals kits by index to both sides; a side's kit at an index plays the role of the other side's
// (assault, medic, scout, engineer and a fifth of no special role), read from the weapons the kit gives as the
// bots read them. Bots are dealt all five indices.
TEST(KitRole, TheDemoSidesKitsPlayTheSameRoleIndexForIndex) {
  const sim::Level& level = bot_demo::level();
  sim::Sim sim = sim::Sim::create(level, 1.0 / 30);
  sim::start_round(sim);
  ASSERT_TRUE(sim.conquest);
  const auto& kits = sim.conquest->kits;
  const auto role_of = [&](const std::optional<std::string>& kit_name) {
    std::vector<sim::WeaponSummary> items;
    std::vector<firearms::FirearmTemplate> firearms;
    if (kit_name) firearms = soldier::kit_firearms(level, *kit_name);
    for (const firearms::FirearmTemplate& t : firearms) items.push_back(sim::WeaponSummary{.name = t.name});
    EXPECT_FALSE(items.empty()) << kit_name.value_or("(no kit)") << " gives no weapon";
    return kit_role(items);
  };
  const KitRole roles[] = {KitRole::Other, KitRole::Medic, KitRole::Sniper, KitRole::Engineer, KitRole::Other};
  ASSERT_GE(kits[0].size(), std::size(roles));
  ASSERT_GE(kits[1].size(), std::size(roles));
  for (size_t k = 0; k < std::size(roles); ++k) {
    EXPECT_EQ(role_of(kits[0][k]), roles[k]) << "side 1's kit " << k;
    EXPECT_EQ(role_of(kits[1][k]), roles[k]) << "side 2's kit " << k;
  }
}

TEST(KitRole, NamesTheRoles) {
  EXPECT_EQ(name(KitRole::Sniper), "Sniper");
  EXPECT_EQ(name(KitRole::Other), "Other");
  EXPECT_EQ(name(KitRole::AntiTank), "AntiTank");
  EXPECT_EQ(name(KitRole::Medic), "Medic");
  EXPECT_EQ(name(KitRole::Engineer), "Engineer");
  EXPECT_EQ(static_cast<int>(KitRole::Engineer), 4);
}

}  // namespace
}  // namespace bot_api
