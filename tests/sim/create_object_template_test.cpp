// Object template trees: placements of children, the LodObject allowance, the depth and node caps, random
// geometries, and the property map with its left-out names and gathered seat flags.
#include "sim/create/object_template.h"

#include <gtest/gtest.h>

#include <string>

#include "support/script_registry.h"

namespace create {
namespace {

using sim::testing::registry_from;

// Lists the direct children only, in order; deeper levels need a call of their own.
std::vector<std::string> child_names(const TemplateNode& node) {
  std::vector<std::string> out;
  for (const TemplateNode& c : node.children) out.push_back(c.name);
  return out;
}

TEST(ObjectTemplate, PlacementLinesApplyToTheLastChildOnly) {
  // The 9/9/9 line comes before the first addTemplate, so it has no child to act on and does not
  // move the root either. For the third Part, 1/2 and 1/2/3/4 have the wrong number of components
  // and are ignored, which leaves it at the origin. An addTemplate without a name adds nothing.
  auto reg = registry_from(R"(ObjectTemplate.create SimpleObject Part
ObjectTemplate.create PlayerControlObject Jeep
ObjectTemplate.setPosition 9/9/9
ObjectTemplate.addTemplate Part
ObjectTemplate.addTemplate Part
ObjectTemplate.setPosition 1/2/3
ObjectTemplate.setRotation 90/0/0
ObjectTemplate.addTemplate Part
ObjectTemplate.setPosition 1/2
ObjectTemplate.setPosition 1/2/3/4
ObjectTemplate.addTemplate Missing
ObjectTemplate.addTemplate
)");
  // Lookup ignores letter case, while the node keeps the spelling of the create line.
  auto root = read_object_template(reg, "jeep");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "Jeep");
  EXPECT_EQ(root->kind, "PlayerControlObject");
  EXPECT_EQ(root->position, (base::Vec3d{}));
  ASSERT_EQ(root->children.size(), 3u);  // the missing template is left out
  EXPECT_EQ(root->children[0].position, (base::Vec3d{}));
  EXPECT_EQ(root->children[1].position, (base::Vec3d{1, 2, 3}));
  EXPECT_EQ(root->children[1].rotation, (base::Vec3d{90, 0, 0}));
  EXPECT_EQ(root->children[2].position, (base::Vec3d{}));
  EXPECT_EQ(read_object_template(reg, "Missing"), std::nullopt);
}

TEST(ObjectTemplate, RootTakesThePlacementItIsGiven) {
  auto reg = registry_from("ObjectTemplate.create SimpleObject A\n");
  auto root = read_object_template(reg, "A", {1, 2, 3}, {4, 5, 6}, 0);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->position, (base::Vec3d{1, 2, 3}));
  EXPECT_EQ(root->rotation, (base::Vec3d{4, 5, 6}));
  // A start depth past the limit is refused even though the template exists.
  EXPECT_EQ(read_object_template(reg, "A", {}, {}, MAX_OBJECT_DEPTH + 1), std::nullopt);
}

TEST(ObjectTemplate, LodObjectKeepsOnlyItsFirstChildEvenWhenMissing) {
  // The allowance is spent by the first addTemplate line, not by the first child found: LodMissing
  // uses it up on Nothing, so B is not taken in its place. A Bundle skips the missing name and
  // goes on to B. The kind is matched without regard to case, as lodobject shows.
  auto reg = registry_from(R"(ObjectTemplate.create SimpleObject A
ObjectTemplate.create SimpleObject B
ObjectTemplate.create SimpleObject C
ObjectTemplate.create LodObject Lod
ObjectTemplate.addTemplate A
ObjectTemplate.addTemplate B
ObjectTemplate.addTemplate C
ObjectTemplate.create lodobject LodMissing
ObjectTemplate.addTemplate Nothing
ObjectTemplate.addTemplate B
ObjectTemplate.create Bundle Plain
ObjectTemplate.addTemplate Nothing
ObjectTemplate.addTemplate B
)");
  EXPECT_EQ(child_names(*read_object_template(reg, "Lod")), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(read_object_template(reg, "LodMissing")->children.empty());
  EXPECT_EQ(child_names(*read_object_template(reg, "Plain")), (std::vector<std::string>{"B"}));
}

TEST(ObjectTemplate, ChainIsCutBelowTheDeepestLevel) {
  std::string script;
  // Makes a chain of 21 templates, T0 to T20, each naming the next one before it has been created.
  for (int i = 0; i < 20; ++i) {
    script += "ObjectTemplate.create Bundle T" + std::to_string(i) + "\n";
    script += "ObjectTemplate.addTemplate T" + std::to_string(i + 1) + "\n";
  }
  script += "ObjectTemplate.create Bundle T20\n";
  auto reg = registry_from(script);
  auto root = read_object_template(reg, "T0");
  ASSERT_TRUE(root);
  const TemplateNode* node = &*root;
  int depth = 0;
  while (!node->children.empty()) {
    node = &node->children.front();
    ++depth;
  }
  // The root counts as depth 0, so T16 is the deepest node kept and T17 to T20 are cut.
  EXPECT_EQ(depth, 16);
  EXPECT_EQ(node->name, "T16");
}

TEST(ObjectTemplate, SelfMultiplyingTreeStopsAtTheNodeCapAndCountsTheCut) {
  // The depth limit alone would not contain this tree: with three children per node, level 16 by
  // itself would hold 3^16, about 43 million nodes.
  auto reg = registry_from(R"(ObjectTemplate.create Bundle Loop
ObjectTemplate.addTemplate Loop
ObjectTemplate.addTemplate Loop
ObjectTemplate.addTemplate Loop
)");
  // The budget is kept by the caller, so what is left and what was cut can be read after the call.
  TreeBudget budget;
  auto root = read_object_template(reg, "Loop", {}, {}, 0, budget);
  ASSERT_TRUE(root);
  // Counts the nodes with an explicit stack. The pointers stay valid because the tree is not
  // changed during the walk.
  std::vector<const TemplateNode*> stack{&*root};
  uint64_t nodes = 0;
  while (!stack.empty()) {
    const TemplateNode* n = stack.back();
    stack.pop_back();
    ++nodes;
    for (const TemplateNode& c : n->children) stack.push_back(&c);
  }
  // The cap is reached exactly, with the root counted in.
  EXPECT_EQ(nodes, MAX_OBJECT_NODES);
  EXPECT_EQ(budget.nodes_left, 0u);
  EXPECT_GT(budget.nodes_cut, 0u);
}

TEST(ObjectTemplate, RandomGeometriesRenameTheChild) {
  // X1 has to exist as a template, since a child whose template is missing is left out. A count of
  // 3 turns X into X1 here, while 0 leaves the name alone.
  auto reg = registry_from(R"(ObjectTemplate.create SimpleObject X
ObjectTemplate.create SimpleObject X1
ObjectTemplate.create Bundle Three
ObjectTemplate.addTemplate X
ObjectTemplate.setRandomGeometries 3
ObjectTemplate.create Bundle Zero
ObjectTemplate.addTemplate X
ObjectTemplate.setRandomGeometries 0
)");
  EXPECT_EQ(child_names(*read_object_template(reg, "Three")), (std::vector<std::string>{"X1"}));
  EXPECT_EQ(child_names(*read_object_template(reg, "Zero")), (std::vector<std::string>{"X"}));
}

TEST(ObjectTemplate, PropertyMapKeepsTheLastValueGathersSeatFlagsAndLeavesOutDisplayLines) {
  auto reg = registry_from(R"(ObjectTemplate.create PlayerControlObject Tank
ObjectTemplate.setMass 10
ObjectTemplate.setMass 20
ObjectTemplate.seatFlags a b
ObjectTemplate.seatFlags c
ObjectTemplate.geometry TankMesh
ObjectTemplate.setGeometry TankMesh2
ObjectTemplate.setToolTipType Tank
ObjectTemplate.crossHairType 3
ObjectTemplate.setRandomGeometries 2
ObjectTemplate.aiTemplate TankAI
ObjectTemplate.setNumberOfWeaponIcons 2
ObjectTemplate.create PlayerControlObject Single
ObjectTemplate.seatFlags only
)");
  auto tank = read_object_template(reg, "Tank");
  ASSERT_TRUE(tank);
  // Names are stored in lower case and the lookup also tries the set form, so setMass is found as
  // mass. The later 20 replaces the 10, unlike seatFlags, whose words add up over several lines.
  EXPECT_EQ(std::get<Number>(*find_property(*tank, "mass")).value, 20);
  EXPECT_EQ(*find_property(*tank, "seatflags"), (PropertyValue{List{{"a", "b", "c"}}}));
  EXPECT_EQ(find_property(*tank, "settooltiptype"), nullptr);
  // This asks the map itself, which knows nothing of the set form. The plain geometry line is left
  // out, but setGeometry is kept under its own key, so find_property still succeeds below.
  EXPECT_EQ(tank->properties.count("geometry"), 0u);
  EXPECT_EQ(tank->properties.count("aitemplate"), 0u);
  EXPECT_EQ(tank->properties.count("setnumberofweaponicons"), 0u);
  ASSERT_NE(find_property(*tank, "geometry"), nullptr);  // found as setgeometry
  EXPECT_EQ(*find_property(*tank, "geometry"), (PropertyValue{Text{"TankMesh2"}}));
  EXPECT_EQ(*find_property(*tank, "crosshairtype"), (PropertyValue{Number{3}}));
  EXPECT_EQ(*find_property(*tank, "setrandomgeometries"), (PropertyValue{Number{2}}));
  // One seat flag still makes a list, not a text. The pointer leads into a temporary tree that
  // lives until the end of this statement, so it must not be stored for later.
  EXPECT_EQ(*find_property(*read_object_template(reg, "Single"), "seatflags"), (PropertyValue{List{{"only"}}}));
}

TEST(ObjectTemplate, LeftOutNamesAreExact) {
  // Names are compared exactly, with no set form tried and no change of case: geometry is left
  // out, while setgeometry and Geometry are not. Callers therefore have to pass names already in
  // lower case.
  for (const char* n : {"geometry", "setposition", "lodselector", "setnumberofweaponicons", "cullradiusscale"}) {
    EXPECT_TRUE(is_left_out_property(n)) << n;
  }
  for (const char* n : {"setgeometry", "randomgeometries", "setrandomgeometries", "crosshairtype", "", "Geometry"}) {
    EXPECT_FALSE(is_left_out_property(n)) << n;
  }
}

}  // namespace
}  // namespace create
