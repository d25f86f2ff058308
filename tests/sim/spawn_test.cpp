// Control objects entering the Sim: new rows and reused rows (the time limit, everything that blocks a reuse,
// what a reuse clears), serials and generations, the supply depots a template nests, and the rotation of the
// spawn angles as the record stores it and the snapshots read it.
#include "sim/spawn.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/frames.h"
#include "sim/geometry.h"
#include "support/object_level.h"

namespace {

using sim::ObjectRow;
using sim::testing::ObjectLevel;

constexpr const char* SCRIPT =
    "ObjectTemplate.create PlayerControlObject Jeep\n"
    "ObjectTemplate.create PlayerControlObject Truck\nObjectTemplate.addTemplate AmmoBox\n"
    "ObjectTemplate.setPosition 1/0/0\nObjectTemplate.addTemplate MedBox\nObjectTemplate.setPosition 0/0/2\n"
    "ObjectTemplate.addTemplate Missing\n"
    "ObjectTemplate.create SupplyDepot AmmoBox\nObjectTemplate.radius 5\n"
    "ObjectTemplate.create SupplyDepot MedBox\nObjectTemplate.team 2\n"
    "ObjectTemplate.active MedBox\nObjectTemplate.radius x\n";

class SpawnTest : public ::testing::Test {
 protected:
  SpawnTest() : level_(SCRIPT), sim_(sim::Sim::create(level_.level(), 1.0 / 30)) {}

  ObjectRow spawn(std::string_view name = "Jeep") {
    auto row = sim::spawn_control_object(sim_, name, {}, {});
    EXPECT_TRUE(row) << name;
    return row.value_or(ObjectRow{});
  }
  // Removes the object of `row` at `since`.
  void remove(ObjectRow row, double since) {
    sim_.control_objects[row].removed = true;
    sim_.control_objects[row].removed_since = since;
  }
  sim::ControlObject& at(uint64_t row) { return sim_.control_objects[ObjectRow(row)]; }

  ObjectLevel level_;
  sim::Sim sim_;
};

TEST_F(SpawnTest, UnknownTemplateChangesNothing) {
  EXPECT_FALSE(sim::spawn_control_object(sim_, "Nothing", {}, {}));
  EXPECT_EQ(sim_.control_objects.size(), 0u);
  EXPECT_EQ(sim_.object_counter, 0);
}

TEST_F(SpawnTest, ARowIsReusedSixtySecondsAfterItsRemoval) {
  spawn();
  spawn();
  remove(ObjectRow(0), 10.0);
  sim_.time = 69.9;
  EXPECT_EQ(spawn().value, 2u);  // 59.9 s: a new row
  sim_.time = 70.0;
  ObjectRow reused = spawn();
  EXPECT_EQ(reused.value, 0u);
  EXPECT_EQ(at(0).generation, 1);
  EXPECT_FALSE(at(0).removed);
  EXPECT_FALSE(at(0).removed_since);
  EXPECT_EQ(at(0).own_row, ObjectRow(0));
  // Serials go on over new and reused rows alike.
  EXPECT_EQ(at(1).serial, 2);
  EXPECT_EQ(at(2).serial, 3);
  EXPECT_EQ(at(0).serial, 4);
  // A removed row without a removal time is never reused.
  at(1).removed = true;
  sim_.time = 1000;
  EXPECT_EQ(spawn().value, 3u);
}

TEST_F(SpawnTest, WhatBlocksAReuse) {
  struct Case {
    const char* what;
    std::function<void(sim::Sim&)> refer;  // makes something name row 0
    bool blocks;
  };
  const ObjectRow r0(0), r1(1);
  for (const auto& c : std::vector<Case>{
           {"a player's soldier", [&](sim::Sim& s) { s.players.push_back(sim::Player{.soldier = r0}); }, true},
           {"a seat of a live row", [&](sim::Sim& s) { s.control_objects[r1].occupants = {std::nullopt, r0}; }, true},
           {"a seat of a removed row",
            [&](sim::Sim& s) {
              s.control_objects[r1].occupants = {r0};
              s.control_objects[r1].removed = true;
            },
            false},
           {"the driver link", [&](sim::Sim& s) { s.control_objects[r1].driver = r0; }, true},
           {"the vehicle sat in", [&](sim::Sim& s) { s.control_objects[r1].in_vehicle = r0; }, true},
           {"the vehicle to switch to",
            [&](sim::Sim& s) { s.control_objects[r1].switch_on_exit = sim::SeatRef{.vehicle = r0, .seat = 1}; }, true},
           {"the vehicle left", [&](sim::Sim& s) { s.control_objects[r1].left_vehicle = r0; }, true},
           {"the wanted seat", [&](sim::Sim& s) { s.control_objects[r1].wanted_seat = sim::SeatRef{.vehicle = r0}; },
            true},
           {"a spawner's spawned object",
            [&](sim::Sim& s) { s.spawners.push_back(sim::SpawnerState{.spawned = {std::nullopt, sim::ObjectRef{r0}}}); },
            true},
           {"a spawner's last object",
            [&](sim::Sim& s) { s.spawners.push_back(sim::SpawnerState{.last_spawned = sim::ObjectRef{r0}}); }, true},
           {"a spawner's placed object of the same number",
            [&](sim::Sim& s) { s.spawners.push_back(sim::SpawnerState{.last_spawned = sim::ObjectRef{sim::PlacedRow(0)}}); },
            false},
           {"a flying projectile's owner", [&](sim::Sim& s) { s.projectiles.push_back(sim::Projectile{.owner = r0}); },
            true},
           {"an ended projectile's owner",
            [&](sim::Sim& s) {
              s.projectiles.push_back(sim::Projectile{.owner = r0, .state = sim::ProjectileState::Expired});
            },
            false},
           {"a carried placed object",
            [&](sim::Sim& s) { s.placed_objects.push_back(sim::PlacedObject{.carrier = r0}); }, true},
           {"a gone placed object",
            [&](sim::Sim& s) { s.placed_objects.push_back(sim::PlacedObject{.carrier = r0, .gone = true}); }, false},
           {"a placed charge", [&](sim::Sim& s) { s.explosives.push_back(sim::PlacedCharge{.owner = r0}); }, true},
           {"nothing", [](sim::Sim&) {}, false},
       }) {
    ObjectLevel level(SCRIPT);
    sim::Sim s = sim::Sim::create(level.level(), 1.0 / 30);
    ASSERT_TRUE(sim::spawn_control_object(s, "Jeep", {}, {}));
    ASSERT_TRUE(sim::spawn_control_object(s, "Jeep", {}, {}));
    s.control_objects[r0].removed = true;
    s.control_objects[r0].removed_since = 0.0;
    s.time = 60.0;
    c.refer(s);
    EXPECT_EQ(sim::references(s)[0], c.blocks) << c.what;
    auto row = sim::spawn_control_object(s, "Jeep", {}, {});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value, c.blocks ? 2u : 0u) << c.what;
  }
}

TEST_F(SpawnTest, AReferredRowDoesNotStopTheScan) {
  spawn();
  spawn();
  spawn();
  remove(ObjectRow(0), 0);
  remove(ObjectRow(2), 0);
  at(1).driver = ObjectRow(0);
  sim_.time = 60;
  EXPECT_EQ(spawn().value, 2u);
}

TEST_F(SpawnTest, AReuseClearsLinksDepotsAndTheSearchedMark) {
  spawn("Truck");  // row 0 with two depots
  spawn();
  spawn();
  ASSERT_EQ(sim_.supply_depots.size(), 2u);
  sim_.supply_depots.push_back(sim::SupplyDepot{.carrier = sim::Carrier{ObjectRow(1)}});
  sim_.conquest = sim::ConquestState{};
  sim_.conquest->vehicle_spawn_rows = {ObjectRow(0), ObjectRow(1)};
  remove(ObjectRow(0), 0);
  at(0).generation = 255;
  // Links of removed rows do not block a reuse but must not survive it.
  for (uint64_t r : {1u, 2u}) {
    at(r).removed = true;
    at(r).in_vehicle = ObjectRow(0);
    at(r).switch_on_exit = sim::SeatRef{.vehicle = ObjectRow(0)};
    at(r).wanted_seat = sim::SeatRef{.vehicle = ObjectRow(0)};
    at(r).left_vehicle = ObjectRow(0);
  }
  at(2).in_vehicle = ObjectRow(1);
  sim_.time = 61;
  ASSERT_EQ(spawn().value, 0u);
  EXPECT_EQ(at(0).generation, 0);  // 255 wraps to 0
  EXPECT_EQ(at(0).template_name, "Jeep");
  for (uint64_t r : {1u, 2u}) {
    EXPECT_FALSE(at(r).switch_on_exit) << r;
    EXPECT_FALSE(at(r).wanted_seat) << r;
    EXPECT_FALSE(at(r).left_vehicle) << r;
  }
  EXPECT_FALSE(at(1).in_vehicle);
  EXPECT_EQ(at(2).in_vehicle, ObjectRow(1));  // links to other rows stay
  ASSERT_EQ(sim_.supply_depots.size(), 1u);   // the old truck's depots are gone, the other row's stays
  EXPECT_EQ(std::get<ObjectRow>(*sim_.supply_depots[0].carrier), ObjectRow(1));
  // A vehicle that respawns into the row is searched for its carried spawn points again.
  EXPECT_EQ(sim_.conquest->vehicle_spawn_rows, (std::set<ObjectRow>{ObjectRow(1)}));
}

TEST_F(SpawnTest, NestedDepotsFollowTheirOwner) {
  auto row = sim::spawn_control_object(sim_, "Truck", {10, 0, 0}, {90, 0, 0});
  ASSERT_TRUE(row);
  ASSERT_EQ(sim_.supply_depots.size(), 2u);  // a missing depot template makes none
  const auto& ammo = sim_.supply_depots[0];
  const auto& med = sim_.supply_depots[1];
  EXPECT_EQ(std::get<ObjectRow>(*ammo.carrier), *row);
  EXPECT_EQ(ammo.last_pulse, 0.0f);
  EXPECT_EQ(med.last_pulse, 1.0f / 30.0f);
  EXPECT_EQ(ammo.settings->radius, 5.0f);
  EXPECT_EQ(med.team, sim::Side::Two);
  EXPECT_EQ(med.settings->radius, 2.0f);  // "radius" x keeps the default
  EXPECT_EQ(ammo.offset, (sim::Vec3{1, 0, 0}));
  // Turned by a yaw of 90, the offset (1, 0, 0) lies at (0, 0, -1) from the truck.
  EXPECT_NEAR(ammo.world_position.x, 10.0f, 1e-6f);
  EXPECT_NEAR(ammo.world_position.z, -1.0f, 1e-6f);
  EXPECT_NEAR(med.world_position.x, 12.0f, 1e-6f);
  EXPECT_NEAR(med.world_position.z, 0.0f, 1e-6f);
}

TEST(SpawnRotation, AnglesGiveTheLocalAxesColumnByColumn) {
  struct Case {
    sim::Vec3 angles;
    sim::Vec3 x, y, z;
  };
  for (const auto& c : std::vector<Case>{
           {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
           {{90, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
           {{0, 90, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
           {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
       }) {
    sim::Mat3 m = sim::angles_rotation(c.angles);
    const sim::Vec3 axes[3] = {c.x, c.y, c.z};
    for (int col = 0; col < 3; ++col) {
      EXPECT_NEAR(m[col * 3 + 0], axes[col].x, 1e-6f) << c.angles.x << " " << c.angles.y << " col " << col;
      EXPECT_NEAR(m[col * 3 + 1], axes[col].y, 1e-6f) << c.angles.x << " " << c.angles.y << " col " << col;
      EXPECT_NEAR(m[col * 3 + 2], axes[col].z, 1e-6f) << c.angles.x << " " << c.angles.y << " col " << col;
    }
    // The step-by-step turn of the identity gives the same matrix, to float rounding.
    sim::Mat3 stepwise = sim::rotation_from_angles(c.angles.x, c.angles.y, c.angles.z);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(stepwise[i], m[i], 1e-6f);
  }
}

TEST(SpawnRotation, TheViewDirectionIsTheStoredLocalZAxis) {
  // Yaw 90, pitch 30, roll 0: forward (the local z axis) is (cos 30, -sin 30, 0) turned to x.
  sim::Mat3 m = sim::angles_rotation({90, 30, 0});
  sim::Vec3 dir = sim::view_direction(m);
  EXPECT_NEAR(dir.x, 0.8660254f, 1e-6f);
  EXPECT_NEAR(dir.y, -0.5f, 1e-6f);
  EXPECT_NEAR(dir.z, 0.0f, 1e-6f);
}

}  // namespace
