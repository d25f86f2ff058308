// Obstacles from templates: which placed objects and spawners give static obstacles, how geometry is found
// (own, level-of-detail child, level-of-detail object deeper in the tree), the bounding sphere, the flags read
// from the template, the geometry read once per build, and the obstacles objects carry.
#include "sim/obstacles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/create/obstacle_templates.h"
#include "sim/create/placement.h"
#include "sim/geometry.h"
#include "sim/level_obstacles.h"
#include "support/obstacle_level.h"

namespace sim {
namespace {

using testing::ObstacleLevel;

// The file names mix a backslash, capitals and plain lower case, while SetUp registers its meshes
// under lower-case paths with forward slashes. Box_M and Tall_M are therefore found only if the
// lookup evens out both. No mesh is registered for Gone_M.
constexpr std::string_view GEOMETRIES = R"(GeometryTemplate.create StandardMesh Box_M
GeometryTemplate.file demo\box
GeometryTemplate.create StandardMesh Tall_M
GeometryTemplate.file Demo/Tall
GeometryTemplate.create StandardMesh Empty_M
GeometryTemplate.file demo/empty
GeometryTemplate.create StandardMesh Gone_M
GeometryTemplate.file demo/not_there
GeometryTemplate.create StandardMesh Junk_M
GeometryTemplate.file demo/junk
)";

// The fixture keeps the mesh files in meshes_ and builds a level from script text on request. A
// test's script can name the five geometries above without declaring them, because level() puts
// their lines in front.
class ObstaclesTest : public ::testing::Test {
 protected:
  // The two boxes differ only in height, 2 against 10, and both stand on y = 0. Their centres are
  // thus off the origin, which lets a test see whether a turn also moves the centre.
  void SetUp() override {
    meshes_.box_mesh("demo/box", {-1, 0, -1}, {1, 2, 1});
    meshes_.box_mesh("demo/tall", {-1, 0, -1}, {1, 10, 1});
    // This mesh can be read, but its only collision part has a BSP node and no faces. It stands
    // for geometry that exists and still has nothing to hit.
    sm::StandardMesh empty;
    sm::SmCollision no_faces;
    no_faces.bsp_nodes.push_back({});
    empty.collision.push_back(no_faces);
    meshes_.mesh("demo/empty", empty, 2);
    // Six bytes that do not make a mesh, so the file is found but reading it fails. That is a
    // different case from Gone_M, whose file is absent.
    meshes_.raw("demo/junk", {10, 0, 0, 0, 1, 2});
  }
  // GEOMETRIES ends with a line break, so the first line of the script starts on a line of its
  // own.
  std::unique_ptr<Level> level(std::string_view script) {
    return meshes_.level(std::string(GEOMETRIES) + std::string(script));
  }

  ObstacleLevel meshes_;
};

// Order and duplicates are kept, so comparing the result checks how many obstacles there are and
// in which order they came.
std::vector<std::string> names(const std::vector<Obstacle>& list) {
  std::vector<std::string> out;
  for (const Obstacle& o : list) out.push_back(o.template_name);
  return out;
}

// Of the two Crates only the first has a position. The flag counts when written as 1 with spaces
// around it, but not as 01 or true, which rules out both Ghosts. Tank has a position, a geometry
// and the flag, so only its being a vehicle keeps it out of the list.
TEST_F(ObstaclesTest, PlacedObjectsNeedAPositionCollisionPhysicsAndNoVehicleTemplate) {
  auto lvl = level(R"(ObjectTemplate.create SimpleObject Crate
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics " 1 "
ObjectTemplate.create SimpleObject Ghost
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 01
ObjectTemplate.create SimpleObject Ghost2
ObjectTemplate.geometry Box_M
ObjectTemplate.setHasCollisionPhysics true
ObjectTemplate.create PlayerControlObject Tank
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.hitpoints 100
Object.create Crate
Object.absolutePosition 10/0/10
Object.create Crate
Object.create Ghost
Object.absolutePosition 20/0/10
Object.create Ghost2
Object.absolutePosition 20/0/10
Object.create Tank
Object.absolutePosition 30/0/10
Object.rotation 90/0/0
)");
  auto list = build_static_obstacles(*lvl).obstacles;
  EXPECT_EQ(names(list), (std::vector<std::string>{"Crate"}));
  // The Tank left out above must turn up here, with its placement untouched, so that no placed
  // object is lost between the two lists.
  auto vehicles = placed_vehicles(*lvl);
  ASSERT_EQ(vehicles.size(), 1u);
  EXPECT_EQ(vehicles[0].template_name, "Tank");
  EXPECT_EQ(vehicles[0].position, (base::Vec3d{30, 0, 10}));
  EXPECT_EQ(vehicles[0].rotation, (base::Vec3d{90, 0, 0}));
}

TEST_F(ObstaclesTest, PlacementScaleAndBoundingSphere) {
  auto lvl = level(R"(ObjectTemplate.create SimpleObject Crate
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.damage " 12"
ObjectTemplate.addToCollisionGroup c_cgProjectiles
ObjectTemplate.create Obstacle Post
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.damage 12m
ObjectTemplate.addToCollisionGroup C_CGVehicles
Object.create Crate
Object.absolutePosition 100/5/50
Object.rotation 90/0/0
Object.geometry.scale 2/1/1
Object.create Post
Object.absolutePosition 1/2/3
Object.rotation bad
Object.setRotation 0/0/180
)");
  auto list = build_static_obstacles(*lvl).obstacles;
  ASSERT_EQ(list.size(), 2u);
  const Obstacle& crate = list[0];
  EXPECT_EQ(crate.scale, (Vec3{2, 1, 1}));
  EXPECT_EQ(crate.position, (Vec3{100, 5, 50}));
  // The bounds stay in the mesh's own units: the scale of 2 along x is kept in its own field and
  // is not multiplied in here.
  EXPECT_EQ(crate.local_min, (Vec3{-1, 0, -1}));
  EXPECT_EQ(crate.local_max, (Vec3{1, 2, 1}));
  // The sphere does include the scale. The box has half sizes 1, 1, 1, which become 2, 1, 1, and
  // the length of that is sqrt(4 + 1 + 1).
  EXPECT_FLOAT_EQ(crate.radius, std::sqrt(6.0f));
  // The box's local centre is (0, 1, 0). It lies on the axis of the 90 degree turn, so the turn
  // leaves it alone and the centre is the position plus 1 in y: 5 + 1 = 6.
  EXPECT_NEAR(crate.centre.x, 100, 1e-5);
  EXPECT_NEAR(crate.centre.y, 6, 1e-5);
  EXPECT_NEAR(crate.centre.z, 50, 1e-5);
  Mat3 turned = rotation_from_angles(90, 0, 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(crate.rotation[i], turned[i]);
  // A leading space does not spoil the number, unlike the trailing letter in the other template.
  EXPECT_EQ(crate.damage, 12.0f);
  EXPECT_TRUE(crate.projectile_group);
  EXPECT_FALSE(crate.is_obstacle);
  EXPECT_EQ(crate.meshes.size(), 1u);
  EXPECT_FALSE(crate.owner.has_value());

  // Its first rotation line cannot be read, and the setRotation line after it supplies the half
  // turn. Post is created as an Obstacle and Crate as a SimpleObject, which is what is_obstacle
  // tells apart. Its collision group is another one, so projectile_group stays false.
  const Obstacle& post = list[1];
  // A value that cannot be read gives the default of 5. Damage is read more strictly than
  // positions, where "2m" passes as 2.
  EXPECT_EQ(post.damage, 5.0f);  // "12m" is no standard number
  EXPECT_TRUE(post.is_obstacle);
  EXPECT_FALSE(post.projectile_group);
  EXPECT_NEAR(post.centre.y, 2 - 1, 1e-5);  // turned over by the roll
  EXPECT_EQ(post.meshes.front(), crate.meshes.front());  // one geometry, read once and shared
}

// House has no geometry, so it adds no obstacle itself and only passes its placement and scale on
// to its children. Low is a complete obstacle template too, which means its absence can only come
// from the LodObject following its first child.
TEST_F(ObstaclesTest, TreesFollowChildrenLodObjectsOnlyTheirFirstAndStopBelowDepth16) {
  std::string script = R"(ObjectTemplate.create Bundle House
ObjectTemplate.addTemplate Wall
ObjectTemplate.setPosition 5/0/0
ObjectTemplate.addTemplate Lod
ObjectTemplate.setPosition 0/0/5
ObjectTemplate.create SimpleObject Wall
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.create LodObject Lod
ObjectTemplate.addTemplate High
ObjectTemplate.addTemplate Low
ObjectTemplate.create SimpleObject High
ObjectTemplate.geometry Tall_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.create SimpleObject Low
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 1
Object.create House
Object.absolutePosition 100/0/100
Object.rotation 90/0/0
Object.geometry.scale 1/2/1
)";
  // Twenty links are more than the walk may go down, so the depth limit ends it and not the end of
  // the chain. Each link has its own box, which makes the number of obstacles equal to the number
  // of depths reached.
  for (int i = 0; i < 20; ++i) {
    script += "ObjectTemplate.create SimpleObject Chain" + std::to_string(i) + "\n";
    script += "ObjectTemplate.geometry Box_M\nObjectTemplate.hasCollisionPhysics 1\n";
    script += "ObjectTemplate.addTemplate Chain" + std::to_string(i + 1) + "\n";
  }
  script += "Object.create Chain0\nObject.absolutePosition 0/0/0\n";
  auto lvl = level(script);
  auto list = build_static_obstacles(*lvl).obstacles;
  ASSERT_EQ(list.size(), 2u + 17u);  // the chain gives depths 0 to 16
  // A parent's children are walked in the order they were added, so Wall comes before what Lod
  // leads to.
  EXPECT_EQ(list[0].template_name, "Wall");
  EXPECT_EQ(list[1].template_name, "High");
  // Turned 90 degrees, the child at local x = 5 lies at world z = −5; the scale is passed down unchanged.
  EXPECT_NEAR(list[0].position.x, 100, 1e-4);
  EXPECT_NEAR(list[0].position.z, 95, 1e-4);
  EXPECT_EQ(list[0].scale, (Vec3{1, 2, 1}));
  // The same turn takes local z = 5 to world x + 5, giving 105. High has no offset of its own
  // inside Lod, so it sits where Lod does.
  EXPECT_NEAR(list[1].position.x, 105, 1e-4);
  // Two obstacles come from House, so the chain starts at index 2 and its depth 16 is at 2 + 16 =
  // 18.
  EXPECT_EQ(list[18].template_name, "Chain16");
}

// Unknown names a geometry that is not defined, and the search goes on to its LodObject child.
// Vehicle reaches one two levels down, through Body. WrongSelector has the same shape but its
// LodObject uses a DistanceSelector in place of a DistCompareSelector. Blocked lists another
// PlayerControlObject ahead of Lod2 and gets nothing, though Lod2 is what serves Vehicle.
TEST_F(ObstaclesTest, GeometryComesFromItselfItsLodChildOrALodObjectDeeper) {
  auto lvl = level(R"(ObjectTemplate.create SimpleObject Own
ObjectTemplate.geometry Box_M
ObjectTemplate.create SimpleObject Unknown
ObjectTemplate.geometry Nothing_M
ObjectTemplate.addTemplate OwnLod
ObjectTemplate.create LodObject OwnLod
ObjectTemplate.addTemplate TallPart
ObjectTemplate.create SimpleObject TallPart
ObjectTemplate.geometry Tall_M
ObjectTemplate.create PlayerControlObject Vehicle
ObjectTemplate.addTemplate Body
ObjectTemplate.create Bundle Body
ObjectTemplate.addTemplate Lod2
ObjectTemplate.create LodObject Lod2
ObjectTemplate.lodSelector Sel
ObjectTemplate.addTemplate TallPart
ObjectTemplate.create LodObject Lod3
ObjectTemplate.lodSelector Other
ObjectTemplate.addTemplate TallPart
ObjectTemplate.create Bundle WrongSelector
ObjectTemplate.addTemplate Holder
ObjectTemplate.create Bundle Holder
ObjectTemplate.addTemplate Lod3
ObjectTemplate.create Bundle Blocked
ObjectTemplate.addTemplate Vehicle2
ObjectTemplate.addTemplate Lod2
ObjectTemplate.create PlayerControlObject Vehicle2
LodSelectorTemplate.create DistCompareSelector Sel
LodSelectorTemplate.create DistanceSelector Other
)");
  struct Case {
    const char* name;
    std::optional<std::string> geometry;
  } cases[] = {
      {"Own", "Box_M"},     {"Unknown", "Tall_M"},      {"Vehicle", "Tall_M"}, {"WrongSelector", std::nullopt},
      {"Blocked", std::nullopt}, {"Missing", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(create::geometry_name(*lvl, c.name), c.geometry) << c.name;
  // Geometry names are matched without regard to letter case. The three lookups below fail for
  // different reasons, namely no file, unreadable bytes and no such template, and each gives an
  // empty result instead of an error.
  EXPECT_TRUE(create::read_mesh(*lvl, "box_m").has_value());
  EXPECT_FALSE(create::read_mesh(*lvl, "Gone_M").has_value());
  EXPECT_FALSE(create::read_mesh(*lvl, "Junk_M").has_value());
  EXPECT_FALSE(create::read_mesh(*lvl, "Nothing_M").has_value());
}

TEST_F(ObstaclesTest, MeshWithoutBspFacesGivesNoObstacleAndIsDecidedOncePerBuild) {
  auto lvl = level(R"(ObjectTemplate.create SimpleObject Hollow
ObjectTemplate.geometry Empty_M
ObjectTemplate.hasCollisionPhysics 1
Object.create Hollow
Object.absolutePosition 0/0/0
Object.create Hollow
Object.absolutePosition 5/0/0
)");
  // The build object carries the geometries already decided, so both calls must be given the same
  // one for the second to profit from the first.
  create::ObstacleBuild build;
  std::vector<Obstacle> out;
  create::add_obstacles(*lvl, "Hollow", world::IDENTITY, {1, 1, 1}, 0, build, out);
  create::add_obstacles(*lvl, "Hollow", world::IDENTITY, {1, 1, 1}, 0, build, out);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(build.geometries.size(), 1u);
  EXPECT_EQ(build.geometries.begin()->first, "empty_m");
  // A refusal is stored as well, as an entry without a value. Without it each further Hollow would
  // have its mesh examined again.
  EXPECT_FALSE(build.geometries.begin()->second.has_value());
  EXPECT_TRUE(build_static_obstacles(*lvl).obstacles.empty());
}

TEST_F(ObstaclesTest, SpawnersFromLastToFirstSkippingDelayedAndMovingOnes) {
  auto lvl = level(R"(ObjectTemplate.create SimpleObject Crate
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.create SimpleObject Tower
ObjectTemplate.geometry Tall_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.create SimpleObject Cart
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.hasMobilePhysics 1
Object.create Crate
Object.absolutePosition 1/0/1
)");
  // The list holds two entries for team 1 and one for team 2, so the team alone decides what a
  // spawner starts with. For team 2 that is Crate, whatever tmpl says. For team 1 it would be
  // Nope, which does not exist.
  auto spawner = [](std::string tmpl, uint32_t team, bool delayed) {
    return world::Spawner{.template_name = "S",
                          .team = team,
                          .position = {10, 0, 10},
                          .object_templates = {{1, tmpl}, {2, "Crate"}, {1, "Nope"}},
                          .spawn_offset = {0, 1, 0},
                          .spawn_delay_at_start = delayed};
  };
  lvl->world.spawners = {spawner("Tower", 2, false), spawner("Tower", 1, false), spawner("Tower", 2, true),
                         spawner("Cart", 0, false)};
  // The shared list would give this team 1 spawner nothing, and it has no entry for the team 0
  // spawner below. Both get a list with one usable entry, so Cart can be left out only because it
  // moves.
  lvl->world.spawners[1].object_templates = {{1, "Tower"}};
  lvl->world.spawners[3].object_templates = {{0, "Cart"}};
  auto list = build_static_obstacles(*lvl).obstacles;
  // The placed crate, then spawner 1 (Tower) and spawner 0 (its team-2 entry Crate); 2 waits, 3 moves.
  EXPECT_EQ(names(list), (std::vector<std::string>{"Crate", "Tower", "Crate"}));
  // The spawner's position 10/0/10 plus its offset 0/1/0.
  EXPECT_EQ(list[1].position, (Vec3{10, 1, 10}));
}

TEST_F(ObstaclesTest, CarriedObstaclesAreCachedPerTemplate) {
  auto lvl = level(R"(ObjectTemplate.create PlayerControlObject Truck
ObjectTemplate.addTemplate Shield
ObjectTemplate.setPosition 0/0/3
ObjectTemplate.create Obstacle Shield
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.create SimpleObject Plain
)");
  // The shield's position is relative to the truck, as no truck is placed here: z = 3 is just the
  // child's offset.
  auto first = create::physics_from_template(*lvl, "Truck");
  ASSERT_EQ(first->obstacles.size(), 1u);
  EXPECT_EQ(first->obstacles[0].template_name, "Shield");
  EXPECT_NEAR(first->obstacles[0].position.z, 3, 1e-6);
  EXPECT_EQ(first->nodes_cut, 0u);
  EXPECT_EQ(first->templates_cut, 0u);
  EXPECT_EQ(create::physics_from_template(*lvl, "TRUCK"), first);  // the key ignores ASCII case
  // A template that carries nothing still gets a result with an empty list, so callers can read it
  // without a check.
  EXPECT_TRUE(create::physics_from_template(*lvl, "Plain")->obstacles.empty());
  // One entry for Truck and one for Plain. The TRUCK request added none, and the empty result is
  // cached too.
  EXPECT_EQ(lvl->carried_obstacles.size(), 2u);
}

TEST_F(ObstaclesTest, CarriedObstaclesCountTheTreeNodesTheCapCut) {
  // 256 groups of 257 leaves below the truck's first shield: the truck, that shield, the root and 254 whole groups
  // take 65,535 places, the 255th group the last one. Its 257 leaves, the 256th group and the second shield, after
  // the root, are cut: the second shield is not found, and the count says so.
  std::string script = "ObjectTemplate.create Bundle Leaf\nObjectTemplate.create Bundle Group\n";
  // A group takes 258 places in the walk, itself and its 257 leaves, so 254 of them use 65,532 of
  // the 65,536.
  for (int i = 0; i < 257; ++i) script += "ObjectTemplate.addTemplate Leaf\n";
  script += "ObjectTemplate.create Bundle Root\n";
  for (int i = 0; i < 256; ++i) script += "ObjectTemplate.addTemplate Group\n";
  script += R"(ObjectTemplate.create PlayerControlObject Truck
ObjectTemplate.addTemplate Shield
ObjectTemplate.addTemplate Root
ObjectTemplate.addTemplate Shield
ObjectTemplate.create Obstacle Shield
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 1
)";
  auto lvl = level(script);
  auto carried = create::physics_from_template(*lvl, "Truck");
  EXPECT_EQ(carried->obstacles.size(), 1u);
  // The 257 leaves, the 256th group and the second shield. A node that is cut counts once and what
  // hangs below it is not counted, since the walk never gets there: the 256th group's own leaves
  // are missing from the sum.
  EXPECT_EQ(carried->nodes_cut, 257u + 1 + 1);
  EXPECT_EQ(carried->templates_cut, 0u);
}

// With three copies of itself per node, the depth limit of 16 alone would still allow (3^17 - 1) /
// 2, about 64 million, nodes. The cap on visits is what keeps such a build finite in practice.
TEST_F(ObstaclesTest, SelfAddingTreeEndsAtTheVisitCap) {
  auto lvl = level(R"(ObjectTemplate.create Bundle Loop
ObjectTemplate.geometry Box_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.addTemplate Loop
ObjectTemplate.addTemplate Loop
ObjectTemplate.addTemplate Loop
Object.create Loop
Object.absolutePosition 0/0/0
)");
  StaticObstacleBuild build = build_static_obstacles(*lvl);
  // Each visited Loop yields one obstacle from its own box, so the length of the list is the
  // number of visits.
  EXPECT_EQ(build.obstacles.size(), create::MAX_OBJECT_VISITS);
  EXPECT_GT(build.templates_cut, 0u);
  // The Level's slot keeps the count beside the list.
  EXPECT_EQ(static_obstacle_build(*lvl)->templates_cut, build.templates_cut);
  EXPECT_EQ(static_obstacles(*lvl)->size(), build.obstacles.size());
}

}  // namespace
}  // namespace sim

namespace create {
namespace {

// The team 1 entry between the two of team 2 is passed over. When the last entry of the team is
// missing from the registry the result is empty, with no return to the earlier B.
TEST(Placements, SpawnerStartObjectIsTheLastOfItsTeamThatExists) {
  auto reg = sim::testing::registry_from(
      "ObjectTemplate.create SimpleObject A\nObjectTemplate.create SimpleObject B\n");
  world::Spawner s{.team = 2, .position = {1, 2, 3}, .rotation = {90, 0, 0}, .spawn_offset = {0, 0, 1}};
  s.object_templates = {{1, "A"}};
  EXPECT_EQ(spawner_start_object(reg, s), std::nullopt);
  s.object_templates = {{2, "A"}, {1, "A"}, {2, "B"}};
  auto start = spawner_start_object(reg, s);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->template_name, "B");
  EXPECT_EQ(start->position, (base::Vec3d{1, 2, 4}));  // the offset is not turned
  EXPECT_EQ(start->rotation, (base::Vec3d{90, 0, 0}));
  s.object_templates = {{2, "B"}, {2, "Missing"}};
  EXPECT_EQ(spawner_start_object(reg, s), std::nullopt);  // the last one of its team does not exist
}

// The properties are made by hand here, so setrotation and rotation stay two separate entries. The
// first is used while it is alone, and rotation is taken once both are there.
TEST(Placements, ObjectPlacementNeedsAPositionAndTakesRotationThenSetRotation) {
  con::ScriptObject o{.template_name = "A",
                      .properties = {{.name = "setrotation", .values = {"0/0/9"}},
                                     {.name = "absoluteposition", .values = {"1 / 2m / 3"}}}};
  auto p = object_placement(o);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->position, (base::Vec3d{1, 2, 3}));
  EXPECT_EQ(p->rotation, (base::Vec3d{0, 0, 9}));
  o.properties.push_back({.name = "rotation", .values = {"5/0/0"}});
  EXPECT_EQ(object_placement(o)->rotation, (base::Vec3d{5, 0, 0}));
  // The last absoluteposition counts even when it is unusable. Two parts are too few, and the good
  // value before it is not used instead.
  o.properties.push_back({.name = "absoluteposition", .values = {"1/2"}});
  EXPECT_EQ(object_placement(o), std::nullopt);
}

}  // namespace
}  // namespace create
