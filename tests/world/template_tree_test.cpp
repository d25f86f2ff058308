// Template trees from script lines: children and their placements, the walk with its depth limit, node cap,
// leaf kinds and firearm positions, nested templates of a kind, and the static objects of a level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "script_feed.h"
#include "world/spawners.h"
#include "world/template_tree.h"

namespace {

using world::TemplateNode;
using world::Vec3d;
using world_test::ScriptFeed;

std::vector<TemplateNode> walk(const ScriptFeed& feed, std::string_view name) {
  std::vector<TemplateNode> nodes;
  world::walk_template(feed.registry, name, std::nullopt, world::IDENTITY, 0, nodes);
  return nodes;
}

// "name@parent" per node (parent "-" for the first), for comparing walk orders at a glance.
std::vector<std::string> shape(const std::vector<TemplateNode>& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n.name + "@" + (n.parent ? std::to_string(*n.parent) : "-"));
  return out;
}

void expect_at(const world::Transform& m, Vec3d want) {
  auto p = world::placement_of(m).position;
  EXPECT_NEAR(p.x, want.x, 1e-9);
  EXPECT_NEAR(p.y, want.y, 1e-9);
  EXPECT_NEAR(p.z, want.z, 1e-9);
}

TEST(TemplateTree, ChildrenTakeThePlacementLinesAfterThem) {
  ScriptFeed feed;
  feed.run(
      "ObjectTemplate.create Bundle Tank\n"
      "ObjectTemplate.setPosition 9/9/9\n"  // before any child: lost
      "ObjectTemplate.addTemplate Turret\n"
      "ObjectTemplate.setPosition 0/1/0\n"
      "ObjectTemplate.position 0/2/0\n"     // replaces the first
      "ObjectTemplate.setRotation 90/0/0\n"
      "ObjectTemplate.addTemplate Hull\n"
      "ObjectTemplate.setPosition 1/x/0\n"  // does not read: stays at the origin
      "ObjectTemplate.addTemplate Tree\n"
      "ObjectTemplate.setRandomGeometries 3\n"
      "ObjectTemplate.addTemplate\n"        // no name: no child
      "ObjectTemplate.rotation 0/0/45\n");
  const con::Template* tank = feed.registry.find("objecttemplate", "tank");
  ASSERT_TRUE(tank);
  auto children = world::child_templates(*tank);
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0].name, "Turret");
  EXPECT_EQ(children[0].transform, world::transform_of({0, 2, 0}, {90, 0, 0}));
  EXPECT_EQ(children[1].name, "Hull");
  EXPECT_EQ(children[1].transform, world::IDENTITY);
  EXPECT_EQ(children[2].name, "Tree1");
  EXPECT_EQ(children[2].transform, world::transform_of({}, {0, 0, 45}));
}

TEST(TemplateTree, WalkAccumulatesTransformsDepthFirst) {
  ScriptFeed feed;
  feed.run(
      "ObjectTemplate.create PlayerControlObject Jeep\n"
      "ObjectTemplate.addTemplate JeepBody\n"
      "ObjectTemplate.setPosition 0/1/0\n"
      "ObjectTemplate.setRotation 90/0/0\n"
      "ObjectTemplate.addTemplate JeepMissing\n"
      "ObjectTemplate.addTemplate JeepEntry\n"
      "ObjectTemplate.create Bundle JeepBody\n"
      "ObjectTemplate.addTemplate JeepSeat\n"
      "ObjectTemplate.setPosition 0/0/2\n"
      "ObjectTemplate.create Bundle JeepSeat\n"
      "ObjectTemplate.create EntryPoint JeepEntry\n");
  auto nodes = walk(feed, "JEEP");
  EXPECT_EQ(shape(nodes), (std::vector<std::string>{"JEEP@-", "JeepBody@0", "JeepSeat@1", "JeepEntry@0"}));
  EXPECT_EQ(nodes[0].kind, "playercontrolobject");
  EXPECT_EQ(nodes[3].kind, "entrypoint");
  // The seat is 2 m ahead of a body turned by 90 degrees and lifted by 1 m.
  expect_at(nodes[2].transform, {2, 1, 0});
}

TEST(TemplateTree, WalkStopsSeventeenLevelsDown) {
  ScriptFeed feed;
  for (int i = 0; i < 20; ++i) {
    feed.run(fmt::format("ObjectTemplate.create Bundle Level{}\nObjectTemplate.addTemplate Level{}", i, i + 1));
  }
  auto nodes = walk(feed, "Level0");
  ASSERT_EQ(nodes.size(), 17u);
  EXPECT_EQ(nodes.back().name, "Level16");

  ScriptFeed self;
  self.run("ObjectTemplate.create Bundle Loop\nObjectTemplate.addTemplate Loop\nObjectTemplate.setPosition 0/1/0");
  auto loop = walk(self, "Loop");
  ASSERT_EQ(loop.size(), 17u);
  expect_at(loop.back().transform, {0, 16, 0});
}

TEST(TemplateTree, SelfMultiplyingTreeStopsAtTheNodeCap) {
  // Each level adds itself four times: 4^16 nodes without the cap.
  ScriptFeed feed;
  feed.run("ObjectTemplate.create Bundle Hydra");
  for (int i = 0; i < 4; ++i) feed.run("ObjectTemplate.addTemplate Hydra");
  auto nodes = walk(feed, "Hydra");
  EXPECT_EQ(nodes.size(), world::MAX_TREE_NODES);
  EXPECT_EQ(nodes[1].parent, 0u);
}

TEST(TemplateTree, LongTemplatesAddingThemselvesStillWalkToTheCap) {
  // Each template is read once per walk, not once per node: a broken script whose template adds itself or
  // missing templates thousands of times would otherwise cost the node cap times its length (minutes).
  ScriptFeed wide;
  wide.run("ObjectTemplate.create Bundle Wide");
  for (int i = 0; i < 3000; ++i) wide.run("ObjectTemplate.addTemplate Wide\nObjectTemplate.setRotation 10/20/30");
  auto nodes = walk(wide, "Wide");
  ASSERT_EQ(nodes.size(), world::MAX_TREE_NODES);
  // Depth first: the first seventeen nodes run straight down, the next hangs below the sixteenth.
  for (uint64_t i = 1; i < 17; ++i) EXPECT_EQ(nodes[i].parent, i - 1);
  EXPECT_EQ(nodes[17].parent, 15u);

  ScriptFeed sparse;
  sparse.run("ObjectTemplate.create FireArms Sparse\nObjectTemplate.visibleDummyProjectileTemplate Missing");
  for (int i = 0; i < 3000; ++i) {
    sparse.run("ObjectTemplate.addTemplate Missing\nObjectTemplate.addFireArmsPosition 0/1/0");
  }
  sparse.run("ObjectTemplate.addTemplate Sparse\nObjectTemplate.addTemplate Sparse");
  auto binary = walk(sparse, "Sparse");
  EXPECT_EQ(binary.size(), world::MAX_TREE_NODES);
  EXPECT_EQ(binary[17].parent, 15u);
}

TEST(TemplateTree, NodesPastTheCapAreCountedOncePerPlaceNotPerSubtree) {
  // 256 groups of 257 leaves: 1 + 256 × 258 nodes. The root and 254 whole groups take 65,533 places, the 255th
  // group and two of its leaves the last three; its other 255 leaves and the 256th group (one place, whatever it
  // holds) are cut.
  ScriptFeed feed;
  std::string script = "ObjectTemplate.create Bundle Leaf\nObjectTemplate.create Bundle Group\n";
  for (int i = 0; i < 257; ++i) script += "ObjectTemplate.addTemplate Leaf\n";
  script += "ObjectTemplate.create Bundle Root\n";
  for (int i = 0; i < 256; ++i) script += "ObjectTemplate.addTemplate Group\n";
  script += "ObjectTemplate.create ObjectSpawner Spawner\nObjectTemplate.create Bundle Carrier\n"
            "ObjectTemplate.addTemplate Root\nObjectTemplate.addTemplate Spawner\n"
            "Object.create Carrier\nObject.absolutePosition 0/0/0\nObject.create Carrier\nObject.absolutePosition 1/0/0\n";
  feed.run(script);
  std::vector<TemplateNode> nodes;
  EXPECT_EQ(world::walk_template(feed.registry, "Root", std::nullopt, world::IDENTITY, 0, nodes), 256u);
  EXPECT_EQ(nodes.size(), world::MAX_TREE_NODES);
  EXPECT_EQ(world::nested_templates(feed.registry, "Root", "Bundle").nodes_cut, 256u);
  // Below the carrier everything moves one place on: one more leaf is cut, and the spawner after the root too.
  // The carrier's tree is walked once for both placements and its cut counted once.
  world::LevelSpawners level = world::load_objects(feed.registry);
  EXPECT_TRUE(level.spawners.empty());
  EXPECT_EQ(level.tree_nodes_cut, 256u + 1 + 1);
}

TEST(TemplateTree, LeafKindsAreRecordedButNotEntered) {
  ScriptFeed feed;
  feed.run(
      "ObjectTemplate.create Bundle Base\n"
      "ObjectTemplate.addTemplate Rock\n"
      "ObjectTemplate.addTemplate Spawner\n"
      "ObjectTemplate.create SimpleObject Rock\n"
      "ObjectTemplate.addTemplate Pebble\n"
      "ObjectTemplate.create ObjectSpawner Spawner\n"
      "ObjectTemplate.addTemplate Pebble\n"
      "ObjectTemplate.create Bundle Pebble\n");
  EXPECT_EQ(shape(walk(feed, "Base")), (std::vector<std::string>{"Base@-", "Rock@0", "Spawner@0"}));

  // Every leaf kind, each with a child. Some are kinds no create command accepts, so the templates are stored
  // directly, as the registry would hold them.
  for (const char* kind : {"ANDCompositeObjective", "BFSpawnPoint", "DestroyTargetObjective", "DummyObject", "Emitter",
                           "EntryPoint", "FlagBase", "LensFlare", "Light", "ObjectSpawner", "Objective",
                           "SimpleObject", "SpawnPoint", "SupplyDepot", "TimerObjective", "WheelTrack"}) {
    ScriptFeed leaf;
    leaf.run("ObjectTemplate.create Bundle Child\n");
    leaf.registry.templates.emplace(
        con::TemplateKey{.ns = "objecttemplate", .name = "leaf"},
        con::Template{.ns = "objecttemplate", .kind = kind, .name = "Leaf", .properties = {{"addtemplate", {"Child"}}}});
    auto nodes = walk(leaf, "Leaf");
    EXPECT_EQ(shape(nodes), std::vector<std::string>{"Leaf@-"}) << kind;
    EXPECT_EQ(nodes.at(0).kind, base::ascii_lower(kind)) << kind;
  }
  for (const char* kind : {"SimpleObject", "bfspawnpoint", "SUPPLYDEPOT", "WheelTrack", "andcompositeobjective"}) {
    EXPECT_TRUE(world::is_leaf_kind(kind)) << kind;
  }
  for (const char* kind : {"Bundle", "PlayerControlObject", "Simple", "spawnpoints", ""}) {
    EXPECT_FALSE(world::is_leaf_kind(kind)) << kind;
  }
}

TEST(TemplateTree, FirearmsWalkTheirVisibleTemplatesAtEachPosition) {
  ScriptFeed feed;
  feed.run(
      "ObjectTemplate.create Bundle Shell\n"
      "ObjectTemplate.create Bundle Barrel\n"
      "ObjectTemplate.create FireArms Twin\n"
      "ObjectTemplate.addFireArmsPosition 1/0/0\n"
      "ObjectTemplate.addFireArmsPosition -1/0/0 90/0/0\n"
      "ObjectTemplate.setRotation 45/0/0\n"  // no child: nothing to turn
      "ObjectTemplate.visibleDummyProjectileTemplate \tShell\t\n"  // trimmed

      "ObjectTemplate.visibleBarrelTemplate Barrel\n"
      "ObjectTemplate.create HandFireArms Pistol\n"
      "ObjectTemplate.visibleDummyProjectileTemplate Shell\n"
      "ObjectTemplate.visibleBarrelTemplate Barrel\n"
      "ObjectTemplate.create FireArms Bad\n"
      "ObjectTemplate.addFireArmsPosition x\n"
      "ObjectTemplate.visibleBarrelTemplate Barrel\n");
  auto twin = walk(feed, "Twin");
  EXPECT_EQ(shape(twin), (std::vector<std::string>{"Twin@-", "Shell@0", "Shell@0", "Barrel@0", "Barrel@0"}));
  expect_at(twin[1].transform, {1, 0, 0});
  expect_at(twin[2].transform, {-1, 0, 0});
  // Firearms positions carry no rotation.
  EXPECT_EQ(world::placement_of(twin[2].transform).rotation_deg, (Vec3d{0, 0, 0}));
  expect_at(twin[4].transform, {-1, 0, 0});

  // No positions: the projectile once at the firearm's own place, the barrel not at all.
  EXPECT_EQ(shape(walk(feed, "Pistol")), (std::vector<std::string>{"Pistol@-", "Shell@0"}));
  // A position that does not read is the origin.
  auto bad = walk(feed, "Bad");
  ASSERT_EQ(shape(bad), (std::vector<std::string>{"Bad@-", "Barrel@0"}));
  EXPECT_EQ(bad[1].transform, world::IDENTITY);
}

TEST(TemplateTree, NestedTemplatesOfAKindLeaveOutTheStart) {
  ScriptFeed feed;
  feed.run(
      "ObjectTemplate.create SpawnPoint Point\n"
      "ObjectTemplate.create Bundle Outpost\n"
      "ObjectTemplate.addTemplate Point\n"
      "ObjectTemplate.setPosition 3/0/0\n"
      "ObjectTemplate.addTemplate Tower\n"
      "ObjectTemplate.setPosition 0/10/0\n"
      "ObjectTemplate.create Bundle Tower\n"
      "ObjectTemplate.addTemplate Point\n"
      "ObjectTemplate.setPosition 0/5/0\n");
  auto points = world::nested_spawn_points(feed.registry, "Outpost").templates;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].name, "Point");
  expect_at(points[0].transform, {3, 0, 0});
  expect_at(points[1].transform, {0, 15, 0});
  EXPECT_EQ(world::nested_templates(feed.registry, "Outpost", "SPAWNPOINT").templates.size(), 2u);
  EXPECT_TRUE(world::nested_spawn_points(feed.registry, "Point").templates.empty());
  EXPECT_TRUE(world::nested_spawn_points(feed.registry, "Nowhere").templates.empty());
}

TEST(TemplateTree, StaticObjectsNeedTheirLastAbsolutePosition) {
  ScriptFeed feed;
  feed.run(
      "ObjectTemplate.create SimpleObject Crate\n"
      "Object.create CRATE\n"
      "Object.absolutePosition 1/2/3\n"
      "Object.create Ghost\n"  // no such template: kept without a kind
      "Object.absolutePosition 4/5/6\n"
      "Object.create Crate\n"
      "Object.absolutePosition 1/1/1\n"
      "Object.absolutePosition x\n"  // the last one counts, and does not read
      "Object.create Crate\n"
      "Object.absolutePosition 7/8/9\n"
      "Object.absolutePosition\n"  // the last one has no value
      "Object.create Crate\n"
      "Object.setPosition 1/1/1\n"
      "Object.create Crate\n"
      "Object.absolutePosition 7/8/9m\n");
  auto objects = world::static_objects(feed.registry);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0], (world::StaticObject{.template_name = "CRATE", .kind = "SimpleObject", .position = {1, 2, 3}}));
  EXPECT_EQ(objects[1], (world::StaticObject{.template_name = "Ghost", .kind = std::nullopt, .position = {4, 5, 6}}));
  EXPECT_EQ(objects[2].position, (Vec3d{7, 8, 9}));
}

}  // namespace
