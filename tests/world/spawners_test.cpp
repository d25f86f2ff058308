// Object spawners from script lines: a template's values and defaults, the team of a placed spawner, and the
// level's list of placed and carried spawners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_feed.h"
#include "world/spawners.h"

namespace {

using world::Spawner;
using world::TeamTemplate;
using world::Vec3d;
using world_test::ScriptFeed;

Spawner spawner_of(std::string_view lines) {
  ScriptFeed feed;
  feed.run("ObjectTemplate.create ObjectSpawner S\n").run(lines);
  return world::read_spawner(*feed.registry.find("objecttemplate", "S"), {1, 2, 3}, {4, 5, 6}, 7, 8);
}

TEST(Spawners, TemplateWithoutLinesTakesEveryDefault) {
  Spawner s = spawner_of("");
  EXPECT_EQ(s, (Spawner{.template_name = "S", .osid = 8, .team = 7, .position = {1, 2, 3}, .rotation = {4, 5, 6}}));
  EXPECT_EQ(s.min_spawn_delay, 30);
  EXPECT_EQ(s.max_spawn_delay, 60);
  EXPECT_EQ(s.time_to_live, 30);
  EXPECT_EQ(s.distance, 100);
  EXPECT_EQ(s.damage_when_lost, 1);
  EXPECT_EQ(s.max_spawned, 1u);
  EXPECT_EQ(s.radius, 5);
}

TEST(Spawners, DelaysFollowTheOrderOfTheirLines) {
  struct Case {
    const char* lines;
    double min, max;
  };
  const Case cases[] = {
      {"ObjectTemplate.spawnDelay 20", 20, 20},
      {"", 30, 60},
      {"ObjectTemplate.spawnDelay 20\nObjectTemplate.minSpawnDelay 10", 10, 20},
      {"ObjectTemplate.spawnDelay 20\nObjectTemplate.maxSpawnDelay 40", 20, 40},
      {"ObjectTemplate.minSpawnDelay 10\nObjectTemplate.setSpawnDelay 20", 20, 20},
      {"ObjectTemplate.spawnDelay 20\nObjectTemplate.spawnDelay x", 20, 20},  // a line that does not read is skipped
      {"ObjectTemplate.spawnDelay\nObjectTemplate.maxSpawnDelay 5m", 30, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Spawner s = spawner_of(c.lines);
    EXPECT_EQ(s.min_spawn_delay, c.min);
    EXPECT_EQ(s.max_spawn_delay, c.max);
  }
}

TEST(Spawners, ObjectTemplatesNeedATeamAndAName) {
  Spawner s = spawner_of(
      "ObjectTemplate.setObjectTemplate 1 Sherman\n"
      "ObjectTemplate.setObjectTemplate 2\n"
      "ObjectTemplate.setObjectTemplate -1 Tiger\n"
      "ObjectTemplate.setObjectTemplate x Tiger\n"
      "ObjectTemplate.setObjectTemplate +2 Tiger extra\n"
      "ObjectTemplate.setObjectTemplate 1 Jeep\n"
      "ObjectTemplate.objectTemplate 1 Ignored\n");  // not the exact name
  EXPECT_EQ(s.object_templates, (std::vector<TeamTemplate>{{1, "Sherman"}, {2, "Tiger"}, {1, "Jeep"}}));
}

TEST(Spawners, ValuesAndTheirFallbacks) {
  struct Case {
    const char* line;
    uint64_t max_spawned;
  };
  const Case counts[] = {
      {"ObjectTemplate.maxNrOfObjectSpawned 0", 1},     {"ObjectTemplate.maxNrOfObjectSpawned 2.7", 2},
      {"ObjectTemplate.maxNrOfObjectSpawned -5", 1},    {"ObjectTemplate.maxNrOfObjectSpawned x", 1},
      {"ObjectTemplate.maxNrOfObjectSpawned nan", 1},   {"ObjectTemplate.maxNrOfObjectSpawned 1e30", UINT64_MAX},
      {"ObjectTemplate.maxNrOfObjectSpawned 4", 4},
  };
  for (const Case& c : counts) EXPECT_EQ(spawner_of(c.line).max_spawned, c.max_spawned) << c.line;

  Spawner s = spawner_of(
      "ObjectTemplate.spawnOffset 0/1/-2\n"
      "ObjectTemplate.setSpawnDelayAtStart 1\n"
      "ObjectTemplate.timeToLive 90\n"
      "ObjectTemplate.distance 50\n"
      "ObjectTemplate.damageWhenLost 2.5\n"
      "ObjectTemplate.holdObject 1\n"
      "ObjectTemplate.teamOnVehicle 1\n"
      "ObjectTemplate.radius 12\n");
  EXPECT_EQ(s.spawn_offset, (Vec3d{0, 1, -2}));
  EXPECT_TRUE(s.spawn_delay_at_start);
  EXPECT_EQ(s.time_to_live, 90);
  EXPECT_EQ(s.distance, 50);
  EXPECT_EQ(s.damage_when_lost, 2.5);
  EXPECT_TRUE(s.hold_object);
  EXPECT_TRUE(s.team_on_vehicle);
  EXPECT_EQ(s.radius, 12);

  Spawner bad = spawner_of(
      "ObjectTemplate.spawnOffset 1/2\n"
      "ObjectTemplate.spawnDelayAtStart yes\n"
      "ObjectTemplate.timeToLive 90s\n"
      "ObjectTemplate.holdObject 2\n"
      "ObjectTemplate.radius\n");
  EXPECT_EQ(bad.spawn_offset, (Vec3d{}));
  EXPECT_FALSE(bad.spawn_delay_at_start);
  EXPECT_EQ(bad.time_to_live, 30);
  EXPECT_FALSE(bad.hold_object);
  EXPECT_EQ(bad.radius, 5);
}

// A level with control points tied to spawners by id, and one placed spawner with the given lines.
Spawner placed_spawner(std::string_view spawner_lines) {
  ScriptFeed feed;
  feed.run(
      "ObjectTemplate.create ControlPoint PointA\n"
      "ObjectTemplate.objectSpawnerId 3\n"
      "ObjectTemplate.team 2\n"
      "ObjectTemplate.create ControlPoint PointNoTeam\n"
      "ObjectTemplate.setObjectSpawnerId +4\n"
      "ObjectTemplate.create ControlPoint PointB\n"
      "ObjectTemplate.objectSpawnerId 3\n"
      "ObjectTemplate.team 1\n"
      "ObjectTemplate.create ControlPoint PointC\n"
      "ObjectTemplate.objectSpawnerId -5\n"
      "ObjectTemplate.team x\n"
      "ObjectTemplate.create ControlPoint PointLate\n"
      "ObjectTemplate.objectSpawnerId 4\n"
      "ObjectTemplate.team 2\n"
      "ObjectTemplate.create Bundle NotAPoint\n"
      "ObjectTemplate.objectSpawnerId 6\n"
      "ObjectTemplate.team 2\n"
      "ObjectTemplate.create ObjectSpawner Tanks\n"
      "ObjectTemplate.team 1\n"
      "ObjectTemplate.spawnDelayAtStart 1\n"
      // Placed in this order: A before B, both with id 3, and PointNoTeam before PointLate, both with id 4; a
      // point placed twice counts once per placement.
      "Object.create PointNoTeam\nObject.absolutePosition 0/0/0\n"
      "Object.create PointA\nObject.absolutePosition 0/0/0\n"
      "Object.create PointB\nObject.absolutePosition 0/0/0\n"
      "Object.create PointC\nObject.absolutePosition 0/0/0\n"
      "Object.create NotAPoint\nObject.absolutePosition 0/0/0\n"
      "Object.create PointLate\nObject.absolutePosition 0/0/0\n"
      "Object.create Tanks\n"
      "Object.absolutePosition 10/20/30\n");
  feed.run(spawner_lines);
  auto spawners = world::load_objects(feed.registry).spawners;
  EXPECT_EQ(spawners.size(), 1u);
  return spawners.empty() ? Spawner{} : spawners.front();
}

TEST(Spawners, PlacedSpawnerTeamComesFromItsLineThenItsPointThenItsTemplate) {
  struct Case {
    const char* lines;
    uint32_t team;
    bool delay_at_start;
  };
  const Case cases[] = {
      {"", 1, true},                                         // no osid: the template's team
      {"Object.setOSId 3", 2, true},                         // the first placed point with id 3
      {"Object.setOSId 3\nObject.setTeam 1", 1, false},      // its own line wins; no point asked
      {"Object.setOSId 3\nObject.setTeam +2", 2, false},
      {"Object.setOSId 3\nObject.setTeam x", 2, false},      // a line that does not read still starts it at once
      {"Object.setOSId 3\nObject.setTeam 2\nObject.setTeam", 2, true},  // the last line has no value
      {"Object.setOSId 4", 1, true},                         // the first point has no team: the template's,
                                                             // though a later point with id 4 has one
      {"Object.setOSId -5", 1, true},                        // the point's team does not read
      {"Object.setOSId 6", 1, true},                         // not a control point
      {"Object.setOSId 9", 1, true},                         // no point with that id
      {"Object.setOSId 3x", 1, true},                        // an id that does not read is no id
      {"Object.setTeam 0", 0, false},
      // A placed object's lines are read as a template's: the "set" prefix is optional, case is ignored.
      {"Object.setOSId 3\nobject.team 1", 1, false},
      {"Object.setOSId 3\nObject.Team 1\nObject.setTeam", 2, true},  // the last of either spelling counts
      {"Object.osid 3", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Spawner s = placed_spawner(c.lines);
    EXPECT_EQ(s.team, c.team);
    EXPECT_EQ(s.spawn_delay_at_start, c.delay_at_start);
  }
  EXPECT_EQ(placed_spawner("Object.setOSId 3").osid, 3);
  EXPECT_EQ(placed_spawner("Object.setOSId -5").osid, -5);
  EXPECT_EQ(placed_spawner("Object.setOSId 3x").osid, std::nullopt);
}

TEST(Spawners, PlacedSpawnerKeepsItsPlaceAndName) {
  Spawner s = placed_spawner("Object.setName AlliedTanks\nObject.rotation 90/0/0\nObject.setRotation 1/2/3");
  EXPECT_EQ(s.template_name, "Tanks");
  EXPECT_EQ(s.name, "AlliedTanks");
  EXPECT_EQ(s.parent_template, std::nullopt);
  EXPECT_EQ(s.position, (Vec3d{10, 20, 30}));
  EXPECT_EQ(s.rotation, (Vec3d{1, 2, 3}));  // "rotation" and "setRotation" are one property: the last counts
  EXPECT_EQ(placed_spawner("Object.setRotation 1/2/3\nObject.rotation 90/0/0").rotation, (Vec3d{90, 0, 0}));
  EXPECT_EQ(placed_spawner("Object.name Tanks2").name, "Tanks2");
  EXPECT_EQ(placed_spawner("Object.setRotation 1/2/3").rotation, (Vec3d{1, 2, 3}));
  EXPECT_EQ(placed_spawner("Object.rotation\nObject.setRotation 1/2/3").rotation, (Vec3d{1, 2, 3}));
  EXPECT_EQ(placed_spawner("Object.rotation 1/2").rotation, (Vec3d{}));
  EXPECT_EQ(placed_spawner("Object.setName").name, std::nullopt);
}

TEST(Spawners, ObjectsCarrySpawnersInTheirTrees) {
  ScriptFeed feed;
  feed.run(
      "ObjectTemplate.create Bundle Depot\n"
      "ObjectTemplate.addTemplate Yard\n"
      "ObjectTemplate.setPosition 0/0/10\n"
      "ObjectTemplate.addTemplate Gone\n"  // an ObjectSpawner below that does not exist
      "ObjectTemplate.create Bundle Yard\n"
      "ObjectTemplate.addTemplate Trucks\n"
      "ObjectTemplate.setPosition 5/0/0\n"
      "ObjectTemplate.setRotation 0/0/0\n"
      "ObjectTemplate.create ObjectSpawner Trucks\n"
      "ObjectTemplate.team 2\n"
      "ObjectTemplate.setObjectTemplate 2 Truck\n"
      "ObjectTemplate.setOSId 5\n"
      "Object.create depot\n"
      "Object.absolutePosition 100/0/100\n"
      "Object.rotation 90/0/0\n"
      "Object.setOSId 5\n"
      "Object.create Depot\n"  // no absolute position: nothing, even with spawners in its tree
      "Object.setPosition 1/1/1\n"
      "Object.create Nothing\n"
      "Object.absolutePosition 1/1/1\n");
  auto spawners = world::load_objects(feed.registry).spawners;
  ASSERT_EQ(spawners.size(), 1u);
  const Spawner& s = spawners[0];
  EXPECT_EQ(s.template_name, "Trucks");
  EXPECT_EQ(s.parent_template, "depot");
  EXPECT_EQ(s.osid, std::nullopt);
  EXPECT_EQ(s.name, std::nullopt);
  EXPECT_EQ(s.team, 2u);
  EXPECT_EQ(s.object_templates, (std::vector<TeamTemplate>{{2, "Truck"}}));
  // (5, 0, 10) turned by yaw 90 is (10, 0, -5).
  EXPECT_NEAR(s.position.x, 110, 1e-9);
  EXPECT_NEAR(s.position.y, 0, 1e-9);
  EXPECT_NEAR(s.position.z, 95, 1e-9);
  EXPECT_NEAR(s.rotation.x, 90, 1e-9);

  auto nested = world::nested_spawners(feed.registry, "Depot").spawners;
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].spawner.position, (Vec3d{}));
  EXPECT_EQ(world::placement_of(nested[0].transform).position, (Vec3d{5, 0, 10}));
  EXPECT_TRUE(world::nested_spawners(feed.registry, "Trucks").spawners.empty());
}

TEST(Spawners, LevelListFollowsTheScriptOrder) {
  ScriptFeed feed;
  feed.run(
      "ObjectTemplate.create ObjectSpawner A\n"
      "ObjectTemplate.create Bundle Carrier\n"
      "ObjectTemplate.addTemplate A\n"
      "ObjectTemplate.addTemplate A\n"
      "ObjectTemplate.setPosition 0/1/0\n"
      "Object.create A\nObject.absolutePosition 1/0/0\n"
      "Object.create Carrier\nObject.absolutePosition 2/0/0\n"
      "Object.create A\nObject.absolutePosition 3/0/0\n"
      "Object.create Carrier\nObject.absolutePosition 4/0/0\n");
  std::vector<Vec3d> at;
  for (const Spawner& s : world::load_objects(feed.registry).spawners) at.push_back(s.position);
  EXPECT_EQ(at, (std::vector<Vec3d>{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}}));
}

}  // namespace

namespace {

TEST(Spawners, ManySpawnersFindTheirControlPointsInOnePass) {
  // 20,000 placed spawners whose ids no control point has, and one that has its point: each takes the team of
  // its point, else of its template, in time linear in the spawners.
  ScriptFeed feed;
  feed.run(
      "ObjectTemplate.create ObjectSpawner Trucks\nObjectTemplate.setTeam 2\n"
      "ObjectTemplate.create ControlPoint Point\nObjectTemplate.setObjectSpawnerId 7\nObjectTemplate.setTeam 1\n"
      "Object.create Point\nObject.absolutePosition 0/0/0\n");
  // Placed directly: what the object lines would make, without running 60,000 of them.
  auto placed = [](std::string_view x, std::string_view osid) {
    return con::ScriptObject{.template_name = "Trucks",
                             .properties = {{.name = "absoluteposition", .values = {std::string(x) + "/0/0"}},
                                            {.name = "setosid", .values = {std::string(osid)}}}};
  };
  for (int i = 0; i < 20000; ++i) feed.registry.objects.push_back(placed("1", "99"));
  feed.registry.objects.push_back(placed("2", "7"));
  auto spawners = world::load_objects(feed.registry).spawners;
  ASSERT_EQ(spawners.size(), 20001u);
  EXPECT_EQ(spawners.front().team, 2u);
  EXPECT_EQ(spawners[19999].team, 2u);
  EXPECT_EQ(spawners.back().team, 1u);
}

TEST(Spawners, CarriersPlacedOverAndOverStopAtTheLevelCap) {
  // A carrier of 4,096 spawners placed 40 times would give 163,840 spawners; the level keeps the first
  // MAX_LEVEL_SPAWNERS, in script order.
  std::string script = "ObjectTemplate.create ObjectSpawner Trucks\nObjectTemplate.setObjectTemplate 1 Truck\n"
                       "ObjectTemplate.create Bundle Depot\n";
  for (int i = 0; i < 4096; ++i) script += "ObjectTemplate.addTemplate Trucks\n";
  for (int i = 0; i < 40; ++i) script += "Object.create Depot\nObject.absolutePosition " + std::to_string(i) + "/0/0\n";
  ScriptFeed feed;
  feed.run(script);
  world::LevelSpawners level = world::load_objects(feed.registry);
  const auto& spawners = level.spawners;
  ASSERT_EQ(spawners.size(), world::MAX_LEVEL_SPAWNERS);
  EXPECT_EQ(spawners.front().position.x, 0);
  EXPECT_EQ(spawners.back().position.x, 15) << "16 whole carriers fit";
  // What the cap cut is counted, not dropped without a trace.
  EXPECT_EQ(level.spawners_cut, 40u * 4096 - world::MAX_LEVEL_SPAWNERS);
  EXPECT_EQ(level.tree_nodes_cut, 0u);
}

}  // namespace
