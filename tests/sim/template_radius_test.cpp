// Template radius and the collision LOD search over registries made by running script text. Mesh boxes come
// from a table keyed by geometry template, standing in for the level's meshes.
#include "sim/create/template_radius.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include <fmt/format.h>

#include "support/template_fixture.h"

namespace {

using sim_test::object_template;
using sim_test::run_script;

// Geometry templates by name and their mesh boxes.
struct Boxes {
  // The transparent comparator lets find take the string_view of a lookup without building a
  // std::string. Keys match by exact case.
  std::map<std::string, sim::MeshBox, std::less<>> boxes;
  // Counts calls of the lookup, misses included, and is not reset between radius calls.
  int asked = 0;

  // The returned function holds a pointer to this Boxes, so the object must outlive it. Changes a
  // test makes to boxes show in the next radius call.
  create::GeometryBoxes lookup() {
    return [this](std::string_view name) -> std::optional<sim::MeshBox> {
      ++asked;
      auto it = boxes.find(name);
      if (it == boxes.end()) return std::nullopt;
      return it->second;
    };
  }
};

// Measures from the root: depth 0 and not inside a firearm. Tests of the depth limit or the
// firearm flag call template_radius directly.
float radius(const con::TemplateRegistry& r, Boxes& boxes, std::string_view name) {
  return create::template_radius(r, boxes.lookup(), name, 0, false);
}

// The farthest corner takes the larger absolute value on each axis. For gun_m these are 1, 1 and
// 3, so the radius is sqrt(1 + 1 + 9) = sqrt(11).
TEST(TemplateRadius, GeometryBoxReachesItsFarthestCorner) {
  auto r = run_script(
      "ObjectTemplate.create FireArms Gun\r\n"
      "ObjectTemplate.geometry gun_m\r\n"
      "ObjectTemplate.create AnimatedBundle Flag\r\n"
      "ObjectTemplate.geometry gun_m\r\n"
      "ObjectTemplate.create SimpleObject NoMesh\r\n"
      "ObjectTemplate.geometry missing_m\r\n");
  Boxes boxes{.boxes = {{"gun_m", {-1, 0, -2, 0.5f, 1, 3}}}};
  EXPECT_FLOAT_EQ(radius(r, boxes, "Gun"), std::sqrt(11.0f));
  // Template names are found whatever their case.
  EXPECT_EQ(radius(r, boxes, "gun"), radius(r, boxes, "Gun"));
  EXPECT_EQ(radius(r, boxes, "Flag"), 0.0f);  // an animated bundle's own mesh does not count
  EXPECT_EQ(radius(r, boxes, "NoMesh"), 0.0f);
  EXPECT_EQ(radius(r, boxes, "Nothing"), 0.0f);
}

// A firearm has no child lines for its barrel and dummy projectile, yet both add to its radius,
// placed at the firing positions.
TEST(TemplateRadius, FiringPositionsCarryTheBarrelAndTheDummyProjectile) {
  auto r = run_script(
      "ObjectTemplate.create FireArms Cannon\r\n"
      "ObjectTemplate.addFireArmsPosition 0/0/2\r\n"
      "ObjectTemplate.addFireArmsPosition 0/0/5 0/0/0\r\n"
      "ObjectTemplate.addFireArmsPosition 0/5\r\n"  // not a triple: passed over
      "ObjectTemplate.visibleBarrelTemplate \" Barrel \"\r\n"
      "ObjectTemplate.visibleDummyProjectileTemplate Dummy\r\n"
      "ObjectTemplate.create SimpleObject Barrel\r\n"
      "ObjectTemplate.geometry barrel_m\r\n"
      "ObjectTemplate.create SimpleObject Dummy\r\n"
      "ObjectTemplate.geometry dummy_m\r\n"
      "ObjectTemplate.create FireArms BareGun\r\n"
      "ObjectTemplate.visibleBarrelTemplate Barrel\r\n");
  // The barrel reaches 1 m and the dummy 0.5 m. A barrel counted at the 5 m position would make
  // the cannon 6 instead of 5.5.
  Boxes boxes{.boxes = {{"barrel_m", {0, 0, 0, 1, 0, 0}}, {"dummy_m", {0, 0, -0.5f, 0, 0, 0}}}};
  EXPECT_FLOAT_EQ(radius(r, boxes, "Cannon"), 5.5f);  // max(2 + 1, 5 + 0.5)
  EXPECT_FLOAT_EQ(radius(r, boxes, "BareGun"), 1.0f);  // no positions: offset 0
}

// Being inside a firearm is passed down the tree: Sparks is a plain bundle, but the Smoke under it
// still counts for nothing when reached through TankGun.
TEST(TemplateRadius, EmittersCountOnlyOutsideFirearms) {
  auto r = run_script(
      "ObjectTemplate.create PlayerControlObject Tank\r\n"
      "ObjectTemplate.addTemplate TankGun\r\n"
      "ObjectTemplate.setPosition 0/2/0\r\n"
      "ObjectTemplate.addTemplate Smoke\r\n"
      "ObjectTemplate.setPosition 0/0/1\r\n"
      "ObjectTemplate.create FireArms TankGun\r\n"
      "ObjectTemplate.addTemplate Smoke\r\n"
      "ObjectTemplate.addTemplate Sparks\r\n"
      "ObjectTemplate.create Emitter Smoke\r\n"
      "ObjectTemplate.geometry smoke_m\r\n"
      "ObjectTemplate.create Bundle Sparks\r\n"
      "ObjectTemplate.addTemplate Smoke\r\n");  // still inside the firearm
  Boxes boxes{.boxes = {{"smoke_m", {0, 0, 0, 0, 3, 0}}}};
  // TankGun gives 2 + 0. Had its smoke counted, the result would be 2 + 3 = 5.
  EXPECT_FLOAT_EQ(radius(r, boxes, "Tank"), 4.0f);  // the emitter under the tank at 1 m: 1 + 3
  EXPECT_FLOAT_EQ(radius(r, boxes, "Smoke"), 3.0f);
  EXPECT_EQ(radius(r, boxes, "TankGun"), 0.0f);
  // The same emitter that gives 3 on its own gives 0 once the firearm flag is set from the start.
  EXPECT_EQ(create::template_radius(r, boxes.lookup(), "Smoke", 0, true), 0.0f);
}

// The selector's type decides which children count, not its name. Both type and name are matched
// without regard to case, as distanceselector and sel_compare show.
TEST(TemplateRadius, LodSelectorsPickTheChildrenThatCount) {
  const std::string parts =
      "ObjectTemplate.create SimpleObject Near\r\n"
      "ObjectTemplate.geometry one_m\r\n"
      "ObjectTemplate.create SimpleObject Far\r\n"
      "ObjectTemplate.geometry two_m\r\n"
      "LodSelectorTemplate.create DistCompareSelector Sel_DistCompare\r\n"
      "LodSelectorTemplate.create distanceselector Sel_Distance\r\n"
      "LodSelectorTemplate.create CompareSelector Sel_Compare\r\n"
      "LodSelectorTemplate.create DistCompareSelector2 Sel_DistCompare2\r\n"
      "LodSelectorTemplate.create OtherSelector Sel_Other\r\n";
  struct Case {
    std::string selector_line;
    // Near reaches 1 m and Far 2 m, so 1 means that Far was left out and 2 that it was counted.
    float want;
  };
  const Case cases[] = {
      {"ObjectTemplate.lodSelector Sel_Distance\r\n", 2},  // only the last child
      {"ObjectTemplate.lodSelector sel_compare\r\n", 1},   // only the first
      {"ObjectTemplate.lodSelector Sel_DistCompare\r\n", 1},
      {"ObjectTemplate.lodSelector Sel_DistCompare2\r\n", 1},
      {"ObjectTemplate.lodSelector Sel_Other\r\n", 2},  // all children
      {"ObjectTemplate.lodSelector NoSuchSelector\r\n", 2},
      {"", 2},
  };
  // The -2 stands in the second corner of two_m and still gives a reach of 2, since the sign of a
  // coordinate does not matter.
  Boxes boxes{.boxes = {{"one_m", {0, 0, 0, 1, 0, 0}}, {"two_m", {0, 0, 0, 0, -2, 0}}}};
  for (const Case& c : cases) {
    // The selector line has to follow the create line of Lods, because a property goes to the
    // template created last.
    auto r = run_script(parts +
                        "ObjectTemplate.create LodObject Lods\r\n"
                        "ObjectTemplate.addTemplate Near\r\n"
                        "ObjectTemplate.addTemplate Far\r\n" +
                        c.selector_line);
    EXPECT_FLOAT_EQ(radius(r, boxes, "Lods"), c.want) << c.selector_line;
  }
}

// The radius is the largest of the candidates, not their sum. Ball is created after the line that
// adds it, which works because child names are looked up when the radius is measured.
TEST(TemplateRadius, ChildOffsetsAddToTheirRadii) {
  auto r = run_script(
      "ObjectTemplate.create Bundle Base\r\n"
      "ObjectTemplate.geometry base_m\r\n"
      "ObjectTemplate.addTemplate Ball\r\n"
      "ObjectTemplate.setPosition 3/4/0\r\n"
      "ObjectTemplate.setRotation 90/0/0\r\n"  // a child's own turn plays no part
      "ObjectTemplate.addTemplate Ghost\r\n"   // missing: 0 at its offset, as no child
      "ObjectTemplate.setPosition 0/0/-6\r\n"
      "ObjectTemplate.create SimpleObject Ball\r\n"
      "ObjectTemplate.geometry ball_m\r\n");
  // The candidates are 5.5 for the own mesh, 5 + sqrt(0.75) = 5.87 for Ball at (3, 4, 0), and 6
  // for Ghost.
  Boxes boxes{.boxes = {{"base_m", {-5.5f, 0, 0, 0, 0, 0}}, {"ball_m", {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}}}};
  EXPECT_FLOAT_EQ(radius(r, boxes, "Base"), 6.0f);  // the missing child still counts its offset: 6 + 0
  // With the own mesh shrunk to a point the result stays at 6, so it comes from the offset of
  // Ghost.
  boxes.boxes["base_m"] = {0, 0, 0, 0, 0, 0};
  EXPECT_FLOAT_EQ(radius(r, boxes, "Base"), 6.0f);
}

// A comparison with NaN is false, so a NaN candidate must lose against the largest value so far
// instead of replacing it. EXPECT_EQ also fails on a NaN result, as NaN equals nothing.
TEST(TemplateRadius, NotANumberNeverBecomesTheRadius) {
  auto r = run_script(
      "ObjectTemplate.create Bundle Broken\r\n"
      "ObjectTemplate.geometry nan_m\r\n"
      "ObjectTemplate.addTemplate Ball\r\n"
      "ObjectTemplate.setPosition 0/2/0\r\n"
      "ObjectTemplate.addTemplate Ball\r\n"
      "ObjectTemplate.setPosition nan/0/0\r\n"
      "ObjectTemplate.visibleBarrelTemplate Ball\r\n"
      "ObjectTemplate.create SimpleObject Ball\r\n"
      "ObjectTemplate.geometry ball_m\r\n");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Boxes boxes{.boxes = {{"nan_m", {nan, 0, 0, 1, 1, 1}}, {"ball_m", {0, 0, 0, 0, 1, 0}}}};
  EXPECT_EQ(radius(r, boxes, "Broken"), 3.0f);  // the first ball: 2 m out and 1 m of mesh
  // Ball now has no usable mesh and measures 0, which leaves its 2 m offset as the radius of
  // Broken.
  boxes.boxes["ball_m"] = {0, 0, 0, 0, nan, 0};
  EXPECT_EQ(radius(r, boxes, "Ball"), 0.0f);
  EXPECT_EQ(radius(r, boxes, "Broken"), 2.0f);
}

// T20 is added but never created. Without the limit the chain would give 20, from the mesh of T19
// at 19 + 1.
TEST(TemplateRadius, DeepChainsStopCountingBelowDepthSixteen) {
  // T0 adds T1 at 1 m, ..., T19 adds T20; every template has a unit mesh.
  std::string script;
  for (int i = 0; i < 20; ++i) {
    script += fmt::format(
        "ObjectTemplate.create Bundle T{}\r\nObjectTemplate.geometry unit_m\r\n"
        "ObjectTemplate.addTemplate T{}\r\nObjectTemplate.setPosition 1/0/0\r\n",
        i, i + 1);
  }
  auto r = run_script(script);
  Boxes boxes{.boxes = {{"unit_m", {0, 0, 0, 1, 0, 0}}}};
  EXPECT_FLOAT_EQ(radius(r, boxes, "T0"), 17.0f);  // T16 at 16 m with its unit mesh
  // Depth 16 is the last one read: the own mesh gives 1, and the child at depth 17 gives its 1 m
  // offset plus 0.
  EXPECT_FLOAT_EQ(create::template_radius(r, boxes.lookup(), "T0", 16, false), 1.0f);
  EXPECT_EQ(create::template_radius(r, boxes.lookup(), "T0", 17, false), 0.0f);
}

// Results must be kept per depth within a call, or the twelve self-references would multiply at
// each level. The radius at depth 16 is 1, and each of the 16 levels above adds 1 m, giving 17.
TEST(TemplateRadius, ATemplateThatAddsItselfManyTimesIsReadOncePerDepth) {
  std::string script = "ObjectTemplate.create Bundle Knot\r\nObjectTemplate.geometry unit_m\r\n";
  for (int i = 0; i < 12; ++i) script += "ObjectTemplate.addTemplate Knot\r\nObjectTemplate.setPosition 0/1/0\r\n";
  auto r = run_script(script);
  // A fresh table starts asked at 0, so the count below belongs to the single radius call before
  // it.
  Boxes boxes{.boxes = {{"unit_m", {0, 0, 0, 1, 0, 0}}}};
  EXPECT_FLOAT_EQ(radius(r, boxes, "Knot"), 17.0f);
  EXPECT_EQ(boxes.asked, 17);  // 12^17 paths, 17 templates at distinct depths
}

// The search goes depth first in the order the children were added: Hull comes before Lod_A, so
// the Lod_B inside it wins. A nested PlayerControlObject ends the whole search with null, even
// when a matching child follows it. A missing child is passed over.
TEST(FindDistCompareLod, FindsTheFirstCollisionLodOutsideNestedVehicles) {
  const std::string common =
      "LodSelectorTemplate.create DistCompareSelector Sel\r\n"
      "LodSelectorTemplate.create DistanceSelector FarSel\r\n"
      "ObjectTemplate.create LodObject Lod_A\r\nObjectTemplate.lodSelector Sel\r\n"
      "ObjectTemplate.create LodObject Lod_B\r\nObjectTemplate.lodSelector Sel\r\n"
      "ObjectTemplate.create LodObject Lod_Far\r\nObjectTemplate.lodSelector FarSel\r\n"
      "ObjectTemplate.addTemplate Lod_B\r\n"
      "ObjectTemplate.create PlayerControlObject Turret\r\nObjectTemplate.addTemplate Lod_A\r\n"
      "ObjectTemplate.create Bundle Hull\r\nObjectTemplate.addTemplate Lod_B\r\n";
  struct Case {
    std::string children;
    // nullopt stands for a null result.
    std::optional<std::string_view> want;
  };
  const Case cases[] = {
      {"ObjectTemplate.addTemplate Lod_A\r\n", "Lod_A"},
      {"ObjectTemplate.addTemplate Ghost\r\nObjectTemplate.addTemplate Lod_A\r\n", "Lod_A"},
      {"ObjectTemplate.addTemplate Turret\r\nObjectTemplate.addTemplate Lod_A\r\n", std::nullopt},
      {"ObjectTemplate.addTemplate Hull\r\nObjectTemplate.addTemplate Lod_A\r\n", "Lod_B"},
      {"ObjectTemplate.addTemplate Lod_Far\r\n", "Lod_B"},  // other selectors are searched through
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // Vehicle is a PlayerControlObject too, but as the starting template it does not end the
    // search.
    auto r = run_script(common + "ObjectTemplate.create PlayerControlObject Vehicle\r\n" + c.children);
    const con::Template* found = create::find_dist_compare_lod(r, object_template(r, "Vehicle"), 0);
    // The pointer becomes an optional name so that null can be compared with nullopt. The name is
    // a view into the registry r, which lives until the end of this pass.
    EXPECT_EQ(found ? std::optional<std::string_view>(found->name) : std::nullopt, c.want) << c.children;
  }
}

// The limit applies to the templates whose children are searched, so a match directly under depth
// 16 is still found.
TEST(FindDistCompareLod, StopsBelowDepthSixteen) {
  std::string script =
      "LodSelectorTemplate.create DistCompareSelector Sel\r\n"
      "ObjectTemplate.create LodObject Deep_Lod\r\nObjectTemplate.lodSelector Sel\r\n";
  // B0 adds B1 ... B16 adds Deep_Lod: Deep_Lod is a child of the template at depth 16.
  for (int i = 0; i <= 16; ++i) {
    script += fmt::format("ObjectTemplate.create Bundle B{}\r\nObjectTemplate.addTemplate {}\r\n", i,
                          i == 16 ? std::string("Deep_Lod") : fmt::format("B{}", i + 1));
  }
  auto r = run_script(script);
  EXPECT_NE(create::find_dist_compare_lod(r, object_template(r, "B0"), 0), nullptr);
  // Starting at depth 1 moves B16 to depth 17, where its children are no longer looked at.
  EXPECT_EQ(create::find_dist_compare_lod(r, object_template(r, "B0"), 1), nullptr);
}

}  // namespace
