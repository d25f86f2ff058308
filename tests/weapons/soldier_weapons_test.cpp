// A soldier's weapons from a kit template, the soldier spawned as the spawn pass spawns him: the kit's firearms in kit order, the choice
// of the held weapon, switching, the kit order restored for a dropped kit, and an empty explosive pack handing
// over to the detonator.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "sim/spawn.h"
#include "support/object_level.h"
#include "weapons/soldier/weapons.h"

namespace {

using sim::testing::ObjectLevel;

constexpr std::string_view KIT =
    "ObjectTemplate.create bfSOLDIER Guy\r\n"
    "ObjectTemplate.create Kit Assault\r\n"
    "ObjectTemplate.addTemplate Knife\r\nObjectTemplate.addTemplate Rifle\r\nObjectTemplate.addTemplate Nade\r\n"
    "ObjectTemplate.addTemplate Bush\r\nObjectTemplate.addTemplate expPack\r\nObjectTemplate.addTemplate Detonator\r\n"
    "ObjectTemplate.create SimpleObject Bush\r\n"
    "ObjectTemplate.create HandFireArms Knife\r\nObjectTemplate.itemIndex 1\r\nObjectTemplate.magSize -1\r\n"
    "ObjectTemplate.create HandFireArms Rifle\r\nObjectTemplate.itemIndex 3\r\n"
    "ObjectTemplate.create HandFireArms Nade\r\nObjectTemplate.itemIndex 4\r\nObjectTemplate.numOfMag 1\r\n"
    "ObjectTemplate.create HandFireArms expPack\r\nObjectTemplate.itemIndex 5\r\nObjectTemplate.magSize 0\r\n"
    "ObjectTemplate.create HandFireArms Detonator\r\nObjectTemplate.itemIndex 11\r\n";

class SoldierWeapons : public ::testing::Test {
 protected:
  SoldierWeapons() : level_(KIT), sim_(sim::Sim::create(level_.level(), 1.0 / 30)) {
    const auto made = sim::spawn_control_object(sim_, "Guy", {0, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(made);
    soldier_ = made.value_or(sim::ObjectRow(0));
  }

  const sim::SoldierAnim& anim() { return *sim_.control_objects[soldier_].soldier_anim; }

  std::vector<std::string> names(const std::vector<firearms::WeaponState>& weapons) {
    std::vector<std::string> out;
    for (const auto& w : weapons) out.push_back(w.tmpl->name);
    return out;
  }

  ObjectLevel level_;
  sim::Sim sim_;
  sim::ObjectRow soldier_;
};

TEST_F(SoldierWeapons, KitFirearmsInOrderAndTheWantedOneHeld) {
  auto firearms = soldier::kit_firearms(level_.level(), "assault");
  ASSERT_EQ(firearms.size(), 5u);  // the bush is no firearm
  ASSERT_TRUE(soldier::update(sim_, soldier_, firearms, "RIFLE"));
  EXPECT_EQ(anim().active_weapon->tmpl->name, "Rifle");
  EXPECT_EQ(names(anim().carried_weapons), (std::vector<std::string>{"Knife", "Nade", "expPack", "Detonator"}));
  EXPECT_EQ(anim().kit_order, (std::vector<int32_t>{1, 3, 4, 5, 11}));
  ASSERT_TRUE(soldier::update(sim_, soldier_, firearms, "Rifles"));
  EXPECT_EQ(anim().active_weapon->tmpl->name, "Knife");
  EXPECT_FALSE(soldier::update(sim_, soldier_, {}, std::nullopt));
}

TEST_F(SoldierWeapons, SwitchingKeepsTheKitOrderForTheDrop) {
  ASSERT_TRUE(soldier::update(sim_, soldier_, soldier::kit_firearms(level_.level(), "Assault"), std::nullopt));
  soldier::switch_weapon(sim_, soldier_, 4);
  EXPECT_EQ(anim().active_weapon->tmpl->name, "Nade");
  EXPECT_TRUE(anim().active_weapon->switch_lock);
  EXPECT_EQ(names(anim().carried_weapons), (std::vector<std::string>{"Rifle", "expPack", "Detonator", "Knife"}));
  soldier::switch_weapon(sim_, soldier_, 4);  // its own index: nothing changes
  soldier::switch_weapon(sim_, soldier_, 99);  // no such item
  EXPECT_EQ(anim().active_weapon->tmpl->name, "Nade");
  const auto taken = soldier::take_weapons(sim_, soldier_);
  EXPECT_EQ(names(taken), (std::vector<std::string>{"Knife", "Rifle", "Nade", "expPack", "Detonator"}));
  EXPECT_FALSE(anim().active_weapon);
  EXPECT_TRUE(anim().carried_weapons.empty());
  EXPECT_TRUE(anim().kit_order.empty());
  // A picked-up kit arms the soldier in its order and picks the first usable weapon.
  soldier::enter_kit(sim_, soldier_, taken);
  EXPECT_EQ(anim().active_weapon->tmpl->name, "Knife");
  EXPECT_EQ(anim().kit_order, (std::vector<int32_t>{1, 3, 4, 5, 11}));
}

TEST_F(SoldierWeapons, EmptyExplosivePackHandsOverToTheDetonator) {
  ASSERT_TRUE(soldier::update(sim_, soldier_, soldier::kit_firearms(level_.level(), "Assault"), "exppack"));
  ASSERT_FALSE(soldier::usable(*anim().active_weapon));
  soldier::select_usable(sim_, soldier_);
  EXPECT_EQ(anim().active_weapon->tmpl->name, "Detonator");
}

}  // namespace
