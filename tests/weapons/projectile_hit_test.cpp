// What the damage code does with a projectile's hits as the projectile step records them: both logs, the
// explosion of a shell that explodes on hitting (its radius rounded to a whole number) with the splash queued for
// the tick, and the explosion of a projectile whose time runs out, through the tick.
#include <gtest/gtest.h>

#include <string>

#include "game/tick/tick.h"
#include "sim/sim.h"
#include "sim/spawn.h"
#include "support/obstacle_level.h"
#include "weapons/damage.h"
#include "weapons/projectile_damage.h"
#include "weapons/projectile_step.h"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;

// Material 60 does 40 damage; every pair counts fully. The shell explodes where it hits; the grenade when its
// time runs out; the jeep has 100 hit points and no physics, so it stays where it is put.
std::string script(const char* radius) {
  return std::string(
             "MaterialManager.defaultDamageMod 1\r\n"
             "MaterialManager.material 0\r\n"
             "MaterialManager.material 60\r\nMaterialManager.materialDamage 40\r\n"
             "ObjectTemplate.create Projectile Shell\r\nObjectTemplate.material 60\r\n"
             "ObjectTemplate.damageType 1\r\nObjectTemplate.hasCollisionEffect 1\r\n"
             "ObjectTemplate.material2 60\r\nObjectTemplate.radius ") +
         radius +
         "\r\n"
         "ObjectTemplate.create Projectile Grenade\r\nObjectTemplate.damageType 4\r\n"
         "ObjectTemplate.hasOnTimeEffect 1\r\nObjectTemplate.timeToLive CRD_NONE/0.1/0\r\n"
         "ObjectTemplate.material2 60\r\nObjectTemplate.radius " +
         radius +
         "\r\n"
         "ObjectTemplate.create PlayerControlObject Jeep\r\nObjectTemplate.hasArmor 1\r\n"
         "ObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\nObjectTemplate.explosionDamage 0\r\n";
}

struct Field {
  testing::ObstacleLevel meshes;
  std::unique_ptr<Level> level;
  explicit Field(const char* radius) : level(meshes.level(script(radius))) {}
};

TEST(ProjectileHit, AShellHittingTheGroundIsLoggedAndExplodesWithItsRadiusRounded) {
  struct Case {
    const char* radius;
    float rounded;
    float splash;  // on the jeep 1 m from the centre: (r - 1) / r x 40
  };
  for (const Case& c : {Case{"2.5", 2, 20}, Case{"3.5", 4, 30}}) {
    SCOPED_TRACE(c.radius);
    Field f(c.radius);
    Sim sim = Sim::create(*f.level, DT);
    sim.round_running = true;
    const ObjectRow jeep = *spawn_control_object(sim, "Jeep", Vec3{101, 0.1f, 100}, {});
    const auto row = projectile::spawn(sim, "Shell", IDENTITY3, Vec3{100, 3, 100}, Vec3{0, -90, 0}, Vec3{});
    ASSERT_TRUE(row);
    projectile::step(sim, static_cast<float>(DT), false);
    const Projectile shell = sim.projectiles[*row];
    ASSERT_EQ(shell.hits.size(), 1u) << "the terrain";
    EXPECT_EQ(shell.state, ProjectileState::Hit);

    // Handed over as the step's work list does, unless the step handed it over itself.
    if (sim.hit_log.entries.empty()) damage::projectile_hit(sim, shell, shell.hits[0]);

    ASSERT_EQ(sim.hit_log.entries.size(), 1u);
    EXPECT_EQ(sim.hit_log.entries[0].material, 60);
    EXPECT_EQ(sim.hit_log.entries[0].hit.point, shell.hits[0].point);
    EXPECT_EQ(sim.hit_log.entries[0].hit.tick, sim.tick);
    ASSERT_EQ(sim.hit_log2.size(), 1u);
    EXPECT_FALSE(sim.hit_log2[0].owner);
    EXPECT_FALSE(sim.hit_log2[0].target) << "the world";
    ASSERT_EQ(sim.blast_log.entries.size(), 1u);
    const Explosion& e = sim.blast_log.entries[0].explosion;
    EXPECT_EQ(e.radius, c.rounded);
    EXPECT_NEAR(e.position.y, 0.1f, 1e-4) << "0.1 m off the ground along its normal";
    EXPECT_FLOAT_EQ(e.damage, 40) << "the second material's damage";
    ASSERT_EQ(sim.queued_damage.size(), 1u);
    EXPECT_EQ(sim.queued_damage[0].target, jeep);
    EXPECT_EQ(sim.queued_damage[0].cause, damage::CAUSE_SPLASH);
    EXPECT_NEAR(sim.queued_damage[0].amount, c.splash, 1e-3);
    EXPECT_TRUE(sim.damage_log.entries.empty()) << "the world hit hurts nobody directly";
  }
}

TEST(ProjectileHit, AProjectileWhoseTimeRunsOutExplodesThroughTheTickWithItsRadiusAsWritten) {
  Field f("2.5");
  Sim sim = Sim::create(*f.level, DT);
  sim.round_running = true;
  const ObjectRow jeep = *spawn_control_object(sim, "Jeep", Vec3{101, 1, 100}, {});
  ASSERT_TRUE(projectile::spawn(sim, "Grenade", IDENTITY3, Vec3{100, 1, 100}, Vec3{}, Vec3{}));
  for (int i = 0; i < 6 && sim.blast_log.entries.empty(); ++i) tick(sim);
  ASSERT_EQ(sim.blast_log.entries.size(), 1u);
  EXPECT_FLOAT_EQ(sim.blast_log.entries[0].explosion.radius, 2.5f) << "not rounded";
  tick(sim);
  ASSERT_FALSE(sim.damage_log.entries.empty());
  const DamageEntry& d = sim.damage_log.entries.back();
  EXPECT_EQ(d.target, jeep);
  EXPECT_EQ(d.cause, damage::CAUSE_SPLASH);
  EXPECT_LT(sim.control_objects[jeep].armour->hit_points, 100);
}

}  // namespace
}  // namespace sim
