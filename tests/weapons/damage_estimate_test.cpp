// The bots' estimate of one hit of a weapon against a kind of target: the direct hit over the target's collision
// surface, the splash of explosive projectiles, the cache in the level (letter case ignored, no answer never
// kept) and the answers it refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/collision_mesh.h"
#include "sim/damage_estimate.h"
#include "sim/material_table.h"
#include "sim/sim.h"
#include "sim/spawn.h"
#include "support/object_level.h"
#include "weapons/damage.h"

namespace sim {
namespace {

using testing::box_mesh_file;
using testing::ObjectLevel;

// Material 60 (the bullet's, 40 damage, attack group 1) against material 3 (the hull's faces, defence group 2)
// counts a half; material 61 (the shell's explosion, 10 damage, attack group 1) against the armour's material 70
// (defence group 3) counts double. The hull box is 2 x 1 x 4 m, its faces all of material 3.
constexpr const char* SCRIPT =
    "MaterialManager.defaultDamageMod 1\n"
    "MaterialManager.attGroup 1\nMaterialManager.setCell 2 0.5\nMaterialManager.setCell 3 2\n"
    "MaterialManager.material 0\n"
    "MaterialManager.material 3\nMaterialManager.materialDefGroup 2\n"
    "MaterialManager.material 60\nMaterialManager.materialDamage 40\nMaterialManager.materialAttGroup 1\n"
    "MaterialManager.material 61\nMaterialManager.materialDamage 10\nMaterialManager.materialAttGroup 1\n"
    "MaterialManager.material 70\nMaterialManager.materialDefGroup 3\n"
    "GeometryTemplate.create StandardMesh g_hull\nGeometryTemplate.file hull\n"
    "ObjectTemplate.create FireArms Cannon\nObjectTemplate.setProjectileTemplate Shell\n"
    "ObjectTemplate.create FireArms Rifle\nObjectTemplate.setProjectileTemplate Bullet\n"
    "ObjectTemplate.create FireArms Broken\nObjectTemplate.setProjectileTemplate NoSuchShell\n"
    "ObjectTemplate.create Kit Pack\n"
    "ObjectTemplate.create Projectile Shell\nObjectTemplate.material 60\nObjectTemplate.damageType 1\n"
    "ObjectTemplate.material2 61\n"
    "ObjectTemplate.create Projectile Bullet\nObjectTemplate.material 60\nObjectTemplate.damageType 2\n"
    "ObjectTemplate.material2 61\n"
    "ObjectTemplate.create PlayerControlObject Tank\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.geometry g_hull\nObjectTemplate.hasCollisionPhysics 1\n"
    "ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 200\nObjectTemplate.maxHitPoints 200\n"
    "ObjectTemplate.material 70\nObjectTemplate.explosionDamage 0\n"
    "ObjectTemplate.create PlayerControlObject Cart\nObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 50\n"
    "ObjectTemplate.maxHitPoints 50\nObjectTemplate.material 70\nObjectTemplate.explosionDamage 0\n"
    "ObjectTemplate.create PlayerControlObject Ghost\nObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 0\n"
    "ObjectTemplate.maxHitPoints 0\nObjectTemplate.explosionDamage 0\n";

class Estimate : public ::testing::Test {
 protected:
  Estimate()
      : level_(SCRIPT, {{"standardmesh/hull.sm", box_mesh_file({-1, 0, -2}, {1, 1, 2})}}),
        sim_(Sim::create(level_.level(), 1.0 / 30)) {
    sim_.round_running = true;
  }
  ObjectRow make(const char* name) { return *spawn_control_object(sim_, name, {}, {}); }
  size_t kept() const { return level_.level().damage_estimates.size(); }

  ObjectLevel level_;
  Sim sim_;
};

TEST_F(Estimate, DirectHitOverTheHullAndTheSplashOfAnExplosiveShell) {
  const ObjectRow tank = make("Tank");
  ASSERT_FALSE(sim_.control_objects[tank].mover.parts.empty());
  ASSERT_FALSE(sim_.control_objects[tank].mover.parts[0].collision_meshes.empty()) << "the hull's box is its shape";
  struct Case {
    const char* weapon;
    float direct;  // every face counts 40 x 0.5 of 200
    float splash;  // 10 x 2 of 200, for damage types 1 and 4 only
  };
  for (const Case& c : {Case{"Cannon", 0.1f, 0.1f}, Case{"Rifle", 0.1f, 0}}) {
    const std::optional<damage::DamageEstimate> e = damage::weapon_damage_estimate(sim_, c.weapon, tank);
    ASSERT_TRUE(e) << c.weapon;
    EXPECT_FLOAT_EQ(e->direct_max, c.direct) << c.weapon;
    EXPECT_FLOAT_EQ(e->direct_mean, c.direct) << c.weapon;
    EXPECT_FLOAT_EQ(e->splash, c.splash) << c.weapon;
  }
}

TEST_F(Estimate, TheCacheIgnoresLetterCaseAndKeepsTheRefusalsOfANameButNotOfARow) {
  const ObjectRow tank = make("Tank");
  ASSERT_TRUE(damage::weapon_damage_estimate(sim_, "cannon", tank));
  EXPECT_EQ(kept(), 1u);
  const auto again = damage::weapon_damage_estimate(sim_, "CANNON", tank);
  ASSERT_TRUE(again);
  EXPECT_EQ(kept(), 1u) << "one entry for both spellings";
  EXPECT_EQ((*level_.level().damage_estimates.find({"cannon", "tank"}))->splash, again->splash);
  for (const char* refused : {"Nothing", "Pack", "Broken"}) {
    EXPECT_FALSE(damage::weapon_damage_estimate(sim_, refused, tank)) << refused;
    EXPECT_FALSE(damage::weapon_damage_estimate(sim_, refused, tank)) << refused << ", asked again";
  }
  EXPECT_EQ(kept(), 4u) << "a name that is no firearm or names no projectile is refused once and kept so";
  EXPECT_FALSE(*level_.level().damage_estimates.find({"pack", "tank"}));
  EXPECT_FALSE(damage::weapon_damage_estimate(sim_, "Cannon", ObjectRow(99))) << "no such row";
  damage::damage_soldier(sim_, tank, 1000, damage::CAUSE_PROJECTILE);
  EXPECT_FALSE(damage::weapon_damage_estimate(sim_, "Cannon", tank)) << "a destroyed target";
  EXPECT_EQ(kept(), 4u) << "the refusals of a row are not kept";
}

TEST_F(Estimate, NoShapesGiveNoDirectHitAndNoHitPointsGiveNothingKept) {
  const auto cart = damage::weapon_damage_estimate(sim_, "Cannon", make("Cart"));
  ASSERT_TRUE(cart);
  EXPECT_EQ(cart->direct_max, 0) << "the worst starts at 0";
  EXPECT_EQ(cart->direct_mean, 0);
  EXPECT_FLOAT_EQ(cart->splash, 20.0f / 50);
  const ObjectRow ghost = make("Ghost");
  ASSERT_FALSE(sim_.control_objects[ghost].armour->destroyed);
  const auto none = damage::weapon_damage_estimate(sim_, "Cannon", ghost);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->direct_max, 0);
  EXPECT_EQ(none->direct_mean, 0);
  EXPECT_EQ(none->splash, 0);
  EXPECT_TRUE(level_.level().damage_estimates.find({"cannon", "ghost"})) << "kept";
}

// Two faces of areas 2 and 1, of a material that counts a half and one that counts fully; a third face whose
// corner index lies outside the vertex list takes the origin for it.
TEST(SurfaceDamage, TheMeanIsWeightedByAreaAndTheWorstIsTheLargestFace) {
  MaterialTable table{.default_damage_mod = 1};
  table.materials[3] = MaterialEntry{.defence_group = 2};
  table.materials[60] = MaterialEntry{.attack_group = 1, .damage = 40};
  table.damage_mods[GroupPair{1, 2}] = 0.5f;
  CollisionMesh mesh;
  mesh.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {2, 0, 1}, {0, 1, 1}};
  mesh.triangles = {CollisionTriangle{.normal = {}, .vertex = {0, 1, 2}, .material = 3},
                    CollisionTriangle{.normal = {}, .vertex = {3, 4, 5}, .material = 9},
                    CollisionTriangle{.normal = {}, .vertex = {1, 99, 2}, .material = 3}};
  damage::SurfaceDamage sum;
  damage::add_surface_damage(sum, mesh, table, 60, 40);
  // The third face: corners (0,0,0) for index 99, (2,0,0) and (0,2,0): area 2 again.
  EXPECT_FLOAT_EQ(sum.total, 2 + 1 + 2);
  EXPECT_FLOAT_EQ(sum.weighted, 2 * 20 + 1 * 40 + 2 * 20);
  EXPECT_FLOAT_EQ(sum.worst, 40);
}

}  // namespace
}  // namespace sim
