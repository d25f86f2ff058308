// The object factory: kinds and what they become, names found without regard to letter case but kept as given,
// the vehicle test of PlayerControlObjects, rows appended in order, spawners carried by placed objects, and the
// supply depots the level's scripts placed.
#include "sim/create/object_factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/geometry.h"
#include "support/object_level.h"

namespace {

using sim::testing::ObjectLevel;

constexpr const char* SCRIPT =
    "ObjectTemplate.create Kit MedicKit\n"
    "ObjectTemplate.create Bundle Crates\nObjectTemplate.addTemplate CrateSpawner\n"
    "ObjectTemplate.setPosition 0/0/4\nObjectTemplate.addTemplate Ammo\nObjectTemplate.setPosition 2/0/0\n"
    "ObjectTemplate.create ObjectSpawner CrateSpawner\nObjectTemplate.setObjectTemplate 0 MedicKit\n"
    "ObjectTemplate.spawnOffset 0/0/5\n"
    "ObjectTemplate.create SimpleObject Rock\n"
    "ObjectTemplate.create AnimatedBundle Flag\n"
    "ObjectTemplate.create RotationalBundle Fan\n"
    "ObjectTemplate.create PlayerControlObject Jeep\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.create PlayerControlObject Statue\nObjectTemplate.setHasMobilePhysics 0\n"
    "ObjectTemplate.create PlayerControlObject Bunker\nObjectTemplate.hitpoints 50\n"
    "ObjectTemplate.create TimerObjective Clock\n"
    "ObjectTemplate.create SupplyDepot Ammo\n"
    "ObjectTemplate.create Simple Pebble\n"
    "ObjectTemplate.create Engine Motor\n"
    "Object.create Ammo\nObject.absolutePosition 10/0/20\n"
    "Object.create Crates\nObject.absolutePosition 100/0/0\nObject.rotation 90/0/0\n"
    "Object.create Ammo\n";

TEST(ObjectFactory, TheTemplatesKindDecidesWhatIsMade) {
  struct Case {
    std::string name;
    std::optional<size_t> kind;  // variant index: 0 control object, 1 placed object; none: nothing
    std::string placed_kind;
  };
  const Case cases[] = {
      {"medickit", 1, "kit"},
      {"Crates", 1, "bundle"},
      {"ROCK", 1, "simpleobject"},
      {"Flag", 1, "animatedbundle"},
      {"Fan", 1, "rotationalbundle"},
      {"jeep", 0, ""},
      {"Statue", 0, ""},  // no mobile physics: its own root is a fixed seat
      {"Bunker", 0, ""},
      {"Clock", std::nullopt, ""},
      {"Ammo", std::nullopt, ""},
      {"Pebble", std::nullopt, ""},  // a shortened kind the loader accepted
      {"Motor", std::nullopt, ""},
      {"Nothing", std::nullopt, ""},
  };
  ObjectLevel level(SCRIPT);
  const sim::Mat3 turned = sim::rotation_from_angles(30, 0, 0);
  for (const Case& c : cases) {
    sim::Sim sim = sim::Sim::create(level.level(), 1.0 / 30);
    const auto got = create::create_object(sim, c.name, {1, 2, 3}, turned);
    ASSERT_EQ(got.has_value(), c.kind.has_value()) << c.name;
    if (!got) {
      EXPECT_EQ(sim.placed_objects.size() + sim.control_objects.size(), 0u) << c.name;
      continue;
    }
    EXPECT_EQ(got->index(), *c.kind) << c.name;
    if (const auto* row = std::get_if<sim::PlacedRow>(&*got)) {
      const sim::PlacedObject& p = sim.placed_objects[*row];
      EXPECT_EQ(p.name, c.name);
      EXPECT_EQ(p.kind, c.placed_kind);
      EXPECT_EQ(p.position, (sim::Vec3{1, 2, 3}));
      EXPECT_EQ(p.rotation, turned);
      EXPECT_FALSE(p.gone);
    } else {
      const sim::ControlObject& o = sim.control_objects[std::get<sim::ObjectRow>(*got)];
      EXPECT_EQ(o.mover.body.orientation, turned) << c.name;
      EXPECT_EQ(o.mover.body.position, (sim::Vec3{1, 2, 3})) << c.name;
    }
  }
}

TEST(ObjectFactory, APlacedObjectBringsItsSpawnersAndDepots) {
  ObjectLevel level(SCRIPT);
  sim::Sim sim = sim::Sim::create(level.level(), 1.0 / 30);
  const auto first = create::create_object(sim, "Crates", {100, 0, 0}, sim::rotation_from_angles(90, 0, 0));
  const auto second = create::create_object(sim, "Crates", {0, 0, 0}, sim::IDENTITY3);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::get<sim::PlacedRow>(*first).value, 0u);
  EXPECT_EQ(std::get<sim::PlacedRow>(*second).value, 1u);
  ASSERT_EQ(sim.spawners.size(), 2u);
  // The spawner sits 4 m along the turned bundle's z axis (world -x... turned by 90 degrees: +x), and its spawn
  // offset is not turned.
  EXPECT_NEAR(sim.spawners[0].spawner_position.x, 104.0f, 1e-4);
  EXPECT_NEAR(sim.spawners[0].spawner_position.z, 0.0f, 1e-4);
  EXPECT_NEAR(sim.spawners[0].position.z, 5.0f, 1e-4);
  EXPECT_EQ(sim.spawners[0].template_name, "MedicKit");
  ASSERT_TRUE(sim.spawners[0].explicit_rotation);
  ASSERT_EQ(sim.supply_depots.size(), 2u);
  EXPECT_NEAR(sim.supply_depots[0].world_position.z, -2.0f, 1e-4);
  EXPECT_FALSE(sim.supply_depots[0].carrier);
}

TEST(ObjectFactory, DepotSitesOfTheLevelsPlacedObjects) {
  ObjectLevel level(SCRIPT);
  const auto sites = create::static_depot_sites(level.level());
  ASSERT_EQ(sites.size(), 2u);  // the Ammo without a position gives none
  EXPECT_EQ(sites[0].template_name, "Ammo");
  EXPECT_EQ(sites[0].position, (sim::Vec3{10, 0, 20}));
  EXPECT_EQ(sites[1].template_name, "Ammo");
  EXPECT_NEAR(sites[1].position.x, 100.0f, 1e-4);
  EXPECT_NEAR(sites[1].position.z, -2.0f, 1e-4);
}

}  // namespace
