// A destroyed vehicle's sprung parts keep a quarter of their spring's strength and damping, once.
#include <gtest/gtest.h>

#include "sim/sim.h"
#include "sim/spawn.h"
#include "support/object_level.h"
#include "weapons/damage.h"

namespace sim {
namespace {

// Spawns a cart with one sprung wheel and hits it three times for 5 of its 10 hit points: once
// short of destruction, once to destroy it, and once as a wreck. The springs are read from the
// mover's parts after each hit.
TEST(WreckSprings, DestructionLeavesAQuarterOfEachSpringOnce) {
  testing::ObjectLevel level(
      "GeometryTemplate.create StandardMesh g_box\nGeometryTemplate.file box\n"
      "ObjectTemplate.create PlayerControlObject Cart\nObjectTemplate.setHasMobilePhysics 1\n"
      "ObjectTemplate.geometry g_box\nObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 10\n"
      "ObjectTemplate.explosionDamage 0\nObjectTemplate.addTemplate Cart_Wheel\nObjectTemplate.setPosition 1/0/1\n"
      "ObjectTemplate.create Spring Cart_Wheel\nObjectTemplate.geometry g_box\n"
      "ObjectTemplate.setHasCollisionPhysics 1\nObjectTemplate.setStrength 40\nObjectTemplate.setDamping 8\n",
      {{"standardmesh/box.sm", testing::box_mesh_file({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})}});
  Sim sim = Sim::create(level.level(), 1.0 / 30);
  sim.round_running = true;
  const ObjectRow cart = *spawn_control_object(sim, "Cart", {}, {});
  // A reference, not a copy, so the checks below see what the damage does to the live parts. Part
  // 0 is the cart's body without a spring, part 1 the wheel.
  const std::vector<MoverPart>& parts = sim.control_objects[cart].mover.parts;
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_FALSE(parts[0].spring);
  ASSERT_TRUE(parts[1].spring);
  damage::damage_soldier(sim, cart, 5, damage::CAUSE_PROJECTILE);
  EXPECT_FLOAT_EQ(parts[1].spring->strength, 40) << "harm short of destruction leaves the springs";
  damage::damage_soldier(sim, cart, 5, damage::CAUSE_PROJECTILE);
  ASSERT_TRUE(sim.control_objects[cart].armour->destroyed);
  // 40 / 4 = 10 and 8 / 4 = 2; weakened a second time, the strength would be 2.5.
  EXPECT_FLOAT_EQ(parts[1].spring->strength, 10);
  EXPECT_FLOAT_EQ(parts[1].spring->damping, 2);
  damage::damage_soldier(sim, cart, 5, damage::CAUSE_PROJECTILE);
  EXPECT_FLOAT_EQ(parts[1].spring->strength, 10) << "a wreck is not weakened again";
}

}  // namespace
}  // namespace sim
