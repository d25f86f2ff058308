// Object radii: mesh corners, firing positions with the visible barrel and dummy projectile, children, level of
// detail selectors, effects below firearms, and the depth limit.
#include "sim/create/template_radius.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/object_level.h"

namespace {

using sim::testing::box_mesh_file;
using sim::testing::ObjectLevel;

TEST(TemplateRadius, CasesTable) {
  const std::string meshes =
      "GeometryTemplate.create StandardMesh g_gun\nGeometryTemplate.file gun\n"
      "GeometryTemplate.create StandardMesh g_unit\nGeometryTemplate.file unit\n";
  const std::string script = meshes +
      // A firearm's mesh box from (-1, 0, -2) to (0.5, 1, 3).
      "ObjectTemplate.create FireArms Gun\nObjectTemplate.geometry g_gun\n"
      // Firing positions 2 and 5 m out; barrel radius 1 (a unit box at its first position), dummy projectile 0.5.
      "ObjectTemplate.create FireArms Cannon\nObjectTemplate.addFirearmsPosition 0/0/2\n"
      "ObjectTemplate.addFirearmsPosition 0/0/5\nObjectTemplate.visibleBarrelTemplate \" Bar rel\"\n"
      "ObjectTemplate.visibleDummyProjectileTemplate Dummy\n"
      "ObjectTemplate.create SimpleObject Barrel\nObjectTemplate.addTemplate Tip\nObjectTemplate.setPosition 0/0/1\n"
      "ObjectTemplate.create SimpleObject Tip\n"
      "ObjectTemplate.create SimpleObject Dummy\nObjectTemplate.addTemplate Tip\nObjectTemplate.setPosition 0/0.5/0\n"
      // An emitter 7 m out counts under a vehicle, not under a firearm.
      "ObjectTemplate.create Emitter Smoke\nObjectTemplate.geometry g_unit\n"
      "ObjectTemplate.create FireArms SmokeGun\nObjectTemplate.addTemplate Smoke\nObjectTemplate.setPosition 7/0/0\n"
      "ObjectTemplate.create PlayerControlObject SmokeCar\nObjectTemplate.addTemplate Smoke\n"
      "ObjectTemplate.setPosition 7/0/0\n"
      // Level of detail: near child 1 m out, far child 9 m out.
      "LodSelectorTemplate.create DistanceSelector FarSel\nLodSelectorTemplate.create CompareSelector NearSel\n"
      "ObjectTemplate.create LodObject LodFar\nObjectTemplate.lodSelector FarSel\n"
      "ObjectTemplate.addTemplate Tip\nObjectTemplate.setPosition 1/0/0\n"
      "ObjectTemplate.addTemplate Tip\nObjectTemplate.setPosition 9/0/0\n"
      "ObjectTemplate.create LodObject LodNear\nObjectTemplate.lodSelector NearSel\n"
      "ObjectTemplate.addTemplate Tip\nObjectTemplate.setPosition 1/0/0\n"
      "ObjectTemplate.addTemplate Tip\nObjectTemplate.setPosition 9/0/0\n"
      // A bundle that does not count its own geometry.
      "ObjectTemplate.create AnimatedBundle Flag\nObjectTemplate.geometry g_gun\n";
  ObjectLevel o(script, {{"standardmesh/gun.sm", box_mesh_file({-1, 0, -2}, {0.5f, 1, 3})},
                         {"standardmesh/unit.sm", box_mesh_file({-1, -1, -1}, {1, 1, 1})}});
  struct Case {
    const char* name;
    float radius;
  };
  for (const auto& c : std::vector<Case>{
           {"Gun", std::sqrt(11.0f)},
           {"Cannon", 5.5f},
           {"SmokeGun", 7.0f},  // the emitter reaches nothing beyond its place
           {"SmokeCar", 7.0f + std::sqrt(3.0f)},
           {"LodFar", 9.0f},
           {"LodNear", 1.0f},
           {"Flag", 0.0f},
           {"Missing", 0.0f},
       }) {
    EXPECT_FLOAT_EQ(create::template_radius(o.level(), c.name, 0, false), c.radius) << c.name;
  }
  EXPECT_FLOAT_EQ(create::object_radius(o.level(), "Cannon"), 5.5f);
  EXPECT_EQ(o.level().radii.size(), 1u);
}

TEST(TemplateRadius, ChainsStopBelowDepthSixteen) {
  // Links L0 .. L19, each 1 m below the one before.
  std::string script;
  for (int i = 0; i < 20; ++i) {
    script += "ObjectTemplate.create SimpleObject L" + std::to_string(i) + "\n";
    if (i + 1 < 20) script += "ObjectTemplate.addTemplate L" + std::to_string(i + 1) + "\nObjectTemplate.setPosition 0/1/0\n";
  }
  ObjectLevel o(script);
  // L16 is the last template read; its child L17 adds only its 1 m offset.
  EXPECT_FLOAT_EQ(create::template_radius(o.level(), "L0", 0, false), 17.0f);
  EXPECT_FLOAT_EQ(create::template_radius(o.level(), "L0", 17, false), 0.0f);
}

}  // namespace
