// The material table read from script lines as the level's scripts leave them in the registry: materials and
// their defaults, the current material and groups that later lines depend on, damage modifiers and effects
// between groups; the level's one shared table.
#include "sim/material_table.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/level.h"
#include "support/template_fixture.h"

namespace {

using sim::GroupPair;
using sim::MaterialEntry;
using sim::MaterialTable;
using sim_test::run_script;

MaterialTable table_of(std::string_view script) { return material::read_table(run_script(script).settings); }

TEST(MaterialTable, AMaterialLineMakesAnEntryWithTheDefaults) {
  MaterialTable t = table_of("MaterialManager.Material 5\r\n");
  ASSERT_EQ(t.materials.size(), 1u);
  EXPECT_EQ(t.materials.at(5), (MaterialEntry{.index = 5}));
  EXPECT_EQ(t.materials.at(5).friction, 1.0f);
  EXPECT_EQ(t.materials.at(5).resistance, 0.01f);
  EXPECT_EQ(t.materials.at(5).defence_group, -1);
  EXPECT_TRUE(t.damage_mods.empty());
  EXPECT_EQ(t.default_damage_mod, 0.0f);
  EXPECT_EQ(t.speed_damage_mod, 0.1f);
}

TEST(MaterialTable, ValueLinesChangeTheCurrentMaterialOnly) {
  MaterialTable t = table_of(
      "rem *** materials ***\r\n"
      "materialManager.material 5\r\n"
      "MaterialManager.materialFriction 0.4\r\n"
      "MaterialManager.material 7\r\n"
      "MATERIALMANAGER.MATERIALELASTICITY 0.25\r\n"
      "MaterialManager.materialResistance 2\r\n"
      "MaterialManager.materialDamage 0.3\r\n"
      "MaterialManager.materialAttGroup 4\r\n"
      "MaterialManager.materialDefGroup -2\r\n"
      "MaterialManager.materialDamage x\r\n"       // does not read: keeps 0.3
      "MaterialManager.materialAttGroup 1.5\r\n"   // not a group: keeps 4
      "MaterialManager.material 5\r\n"             // back to 5: it keeps what it had
      "MaterialManager.materialDamage 9\r\n"
      "MaterialManager.material -1\r\n"            // no current material from here
      "MaterialManager.materialFriction 0.9\r\n"
      "MaterialManager.material +8\r\n"
      "MaterialManager.material 4294967296\r\n"    // out of range: no current material
      "MaterialManager.materialFriction 0.7\r\n");
  ASSERT_EQ(t.materials.size(), 3u);
  EXPECT_EQ(t.materials.at(5), (MaterialEntry{.index = 5, .friction = 0.4f, .damage = 9}));
  EXPECT_EQ(t.materials.at(7), (MaterialEntry{.index = 7,
                                              .defence_group = -2,
                                              .attack_group = 4,
                                              .elasticity = 0.25f,
                                              .resistance = 2,
                                              .damage = 0.3f}));
  EXPECT_EQ(t.materials.at(8), (MaterialEntry{.index = 8}));
}

TEST(MaterialTable, DamageModifiersAndEffectsGoBetweenTheCurrentGroups) {
  MaterialTable t = table_of(
      "MaterialManager.damageMod 7\r\n"  // no groups yet
      "MaterialManager.attGroup 2\r\n"
      "MaterialManager.damageMod 6\r\n"  // no defence group yet
      "MaterialManager.setEffectTemplate e_None\r\n"
      "MaterialManager.defGroup 3\r\n"
      "MaterialManager.damageMod 0.5\r\n"
      "MaterialManager.setCell 4 0.25 Effect_X\r\n"
      "MaterialManager.setCell 5 0.75\r\n"
      "MaterialManager.setCell y 0.9 Effect_Y\r\n"  // defence group does not read
      "MaterialManager.setEffectTemplate e_Sparks\r\n"  // still (2, 3): setCell leaves the defence group
      "MaterialManager.defGroup z\r\n"                  // clears the defence group
      "MaterialManager.damageMod 0.1\r\n"
      "MaterialManager.setCell 6 0.2\r\n"  // needs only the attack group
      "MaterialManager.defaultDamageMod 0.8\r\n"
      "MaterialManager.speedDamageMod 0.3\r\n"
      "MaterialManager.speedDamageMod fast\r\n"
      "MaterialManager.createCell 0 0\r\n");  // not a command the table knows
  EXPECT_EQ(t.damage_mods.size(), 4u);
  EXPECT_EQ(t.damage_mods.at(GroupPair{2, 3}), 0.5f);
  EXPECT_EQ(t.damage_mods.at(GroupPair{2, 4}), 0.25f);
  EXPECT_EQ(t.damage_mods.at(GroupPair{2, 5}), 0.75f);
  EXPECT_EQ(t.damage_mods.at(GroupPair{2, 6}), 0.2f);
  EXPECT_EQ(t.effects.size(), 2u);
  EXPECT_EQ(t.effects.at(GroupPair{2, 4}), "Effect_X");
  EXPECT_EQ(t.effects.at(GroupPair{2, 3}), "e_Sparks");
  EXPECT_EQ(t.default_damage_mod, 0.8f);
  EXPECT_EQ(t.speed_damage_mod, 0.3f);
}

TEST(MaterialTable, ALevelBuildsItsTableOnceFromItsScripts) {
  sim::Level level;
  level.registry = run_script(
      "MaterialManager.material 12\r\n"
      "MaterialManager.materialFriction 0.5\r\n"
      "ObjectTemplate.create SimpleObject Rock\r\n"
      "MaterialManager.defaultDamageMod 2\r\n");
  const MaterialTable& first = material::table(level);
  EXPECT_EQ(first.materials.at(12).friction, 0.5f);
  EXPECT_EQ(first.default_damage_mod, 2.0f);
  EXPECT_EQ(&material::table(level), &first);

  sim::Level bare;
  EXPECT_TRUE(material::table(bare).materials.empty());
  EXPECT_EQ(material::table(bare).speed_damage_mod, 0.1f);
}

}  // namespace
