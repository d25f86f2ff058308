// The bots' damage estimates against a vehicle made during a tick are kept when that tick ends: a spawner's cart
// is estimated against every firearm of the level's templates before any bot could ask, and the asks then find
// the same answers without making more.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "sim/create/object_factory.h"
#include "sim/damage_estimate.h"
#include "sim/level.h"
#include "support/demo_players.h"
#include "support/obstacle_level.h"

namespace {

using sim::ObjectRow;

// A cart spawner carried by a bundle; two firearms whose rounds count a half against the cart's faces, one of them
// a shell that explodes on hitting; a kit that is no firearm; a soldier's body, which is no vehicle.
const char* SPAWNED_CART =
    "MaterialManager.defaultDamageMod 1\r\n"
    "MaterialManager.attGroup 1\r\nMaterialManager.setCell 2 0.5\r\n"
    "MaterialManager.material 0\r\n"
    "MaterialManager.material 60\r\nMaterialManager.materialDamage 40\r\nMaterialManager.materialAttGroup 1\r\n"
    "MaterialManager.material 70\r\nMaterialManager.materialDefGroup 2\r\n"
    "ObjectTemplate.create HandFireArms Rifle\r\nObjectTemplate.setProjectileTemplate Bullet\r\n"
    "ObjectTemplate.create FireArms Cannon\r\nObjectTemplate.setProjectileTemplate Shell\r\n"
    "ObjectTemplate.create Kit Pack\r\n"
    "ObjectTemplate.create Projectile Bullet\r\nObjectTemplate.material 60\r\nObjectTemplate.damageType 2\r\n"
    "ObjectTemplate.create Projectile Shell\r\nObjectTemplate.material 60\r\nObjectTemplate.damageType 1\r\n"
    "ObjectTemplate.material2 60\r\n"
    "ObjectTemplate.create BFSoldier GermanSoldier\r\nObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\n"
    "GeometryTemplate.create StandardMesh Cart_M\r\nGeometryTemplate.file demo/cart\r\n"
    "ObjectTemplate.create PlayerControlObject Cart\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.geometry Cart_M\r\nObjectTemplate.hasCollisionPhysics 1\r\nObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\nObjectTemplate.material 70\r\n"
    "ObjectTemplate.create ObjectSpawner CartSpawner\r\nObjectTemplate.setObjectTemplate 1 Cart\r\n"
    "ObjectTemplate.team 1\r\n"
    "ObjectTemplate.create Bundle CartPark\r\nObjectTemplate.addTemplate CartSpawner\r\n"
    "ObjectTemplate.create SpawnPoint GermanSpawn\r\nObjectTemplate.setGroup 1\r\n"
    "Object.create GermanSpawn\r\nObject.absolutePosition 101.8/0.2/110\r\n"
    "SpawnPointManager.group 1\r\nSpawnPointManager.groupTeam 1\r\n"
    "game.setNumberOfTickets 1 100\r\ngame.setNumberOfTickets 2 100\r\n";

TEST(VehicleEstimates, AVehicleASpawnerMakesInATickIsEstimatedByTheTicksEnd) {
  sim::testing::ObstacleLevel meshes;
  meshes.box_mesh("demo/cart", {-1.5f, 0, -3}, {1.5f, 2, 3}, 70);
  const std::unique_ptr<sim::Level> level = meshes.level(SPAWNED_CART);
  sim::testing::DemoPlayers game(*level);
  game.join(sim::Side::One);  // a soldier's body comes into the game too
  ASSERT_TRUE(create::create_object(game.sim, "CartPark", {140, 1, 110}, sim::IDENTITY3));
  std::optional<ObjectRow> cart;
  for (int t = 0; t < 300 && !cart; ++t) {
    game.tick();
    for (uint64_t r = 0; r < game.sim.control_objects.size(); ++r) {
      if (game.sim.control_objects[ObjectRow(r)].template_name == "Cart") cart = ObjectRow(r);
    }
  }
  ASSERT_TRUE(cart) << "the spawner made its cart in a tick";
  EXPECT_TRUE(level->estimated_bodies.find(std::string("cart")));
  EXPECT_FALSE(level->estimated_bodies.find(std::string("germansoldier"))) << "no vehicle";
  ASSERT_EQ(level->damage_estimates.size(), 2u) << "each firearm once, the kit not";
  struct Case {
    const char* asked;
    const char* kept;
    float direct;  // 40 x 0.5 of 100 on every face
    float splash;  // the shell's own material against the cart's armour: 40 x 0.5 of 100
  };
  for (const Case& c : {Case{"Rifle", "rifle", 0.2f, 0}, Case{"CANNON", "cannon", 0.2f, 0.2f}}) {
    SCOPED_TRACE(c.asked);
    const auto kept = level->damage_estimates.find(damage::EstimateKey(c.kept, "cart"));
    ASSERT_TRUE(kept && *kept);
    EXPECT_FLOAT_EQ((*kept)->direct_max, c.direct);
    EXPECT_FLOAT_EQ((*kept)->direct_mean, c.direct);
    EXPECT_FLOAT_EQ((*kept)->splash, c.splash);
    const auto asked = damage::weapon_damage_estimate(game.sim, c.asked, *cart);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->direct_max, (*kept)->direct_max);
    EXPECT_EQ(asked->splash, (*kept)->splash);
  }
  EXPECT_EQ(level->damage_estimates.size(), 2u) << "the asks found what was kept";
}

}  // namespace
