// What vehicles get from their seats and their upkeep: occupants' inputs copied by seat (index 55 never), seats
// without an input entry skipped, the abandoned-vehicle countdown and its damage, a lost spawner vehicle attended by
// a player's soldier through the tick, and a submarine's air.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "game/entry/entry.h"
#include "sim/create/object_factory.h"
#include "sim/geometry.h"
#include "sim/spawn.h"
#include "support/demo_players.h"
#include "support/object_level.h"
#include "support/obstacle_level.h"

namespace {

using sim::ObjectRow;
using sim::PlayerRow;
using sim::testing::ObjectLevel;

class Upkeep : public ::testing::Test {
 protected:
  Upkeep() : level_(""), sim_(sim::Sim::create(level_.level(), 1.0 / 30)) {}
  ObjectRow soldier(std::vector<std::pair<uint64_t, float>> given, sim::Vec3 at = {}) {
    sim::ControlObject s{.mover = {.body = {.orientation = sim::IDENTITY3, .position = at}}};
    s.soldier_anim.emplace();
    s.soldier_anim->inputs.assign(56, 0.0f);
    for (auto [i, v] : given) {
      s.soldier_anim->inputs[i] = v;
      s.soldier_anim->input_mask |= uint64_t{1} << i;
    }
    s.soldier_anim->shot_seed = 42;
    return sim_.control_objects.push_back(std::move(s));
  }
  ObjectRow armoured(float hit_points, sim::Vec3 at = {}) {
    sim::ControlObject v{.mover = {.body = {.orientation = sim::IDENTITY3, .position = at}}};
    v.armour.emplace();
    v.armour->hit_points = hit_points;
    return sim_.control_objects.push_back(std::move(v));
  }
  sim::ControlObject& at(ObjectRow r) { return sim_.control_objects[r]; }

  ObjectLevel level_;
  sim::Sim sim_;
};

TEST_F(Upkeep, SeatInputsCopyGivenInputsBelowFiftyFive) {
  const ObjectRow driver = soldier({{3, 0.5f}, {55, 1.0f}});
  const ObjectRow gunner = soldier({{8, 1.0f}});
  const ObjectRow third = soldier({{8, 1.0f}});
  sim::ControlObject v;
  v.occupants = {driver, std::nullopt, gunner, third};
  v.mover.craft.inputs.fill(0.25f);
  v.mover.craft.group_inputs.assign(2, sim::InputVector{});
  v.mover.craft.group_inputs[0].fill(0.5f);
  const ObjectRow row = sim_.control_objects.push_back(v);
  const auto snapshots = entry::seat_inputs(sim_, row);
  ASSERT_EQ(snapshots.size(), 4u);
  EXPECT_TRUE(snapshots[0]);
  EXPECT_FALSE(snapshots[1]);
  EXPECT_EQ(snapshots[2]->shot_seed, 42u);
  EXPECT_EQ(at(row).mover.craft.inputs[3], 0.5f);
  EXPECT_EQ(at(row).mover.craft.inputs[55], 0.0f);  // beyond the player's inputs
  EXPECT_EQ(at(row).mover.craft.inputs[4], 0.0f);   // not given this tick
  EXPECT_EQ(at(row).mover.craft.group_inputs[0][0], 0.5f);  // an empty seat keeps its values
  EXPECT_EQ(at(row).mover.craft.group_inputs[1][8], 1.0f);
  // Seat 3 has no input entry and is skipped.
}

TEST_F(Upkeep, AnAbandonedVehicleCountsDownThenDecaysEveryCheck) {
  const ObjectRow v = armoured(100, {500, 0, 0});
  at(v).spawner_link = true;
  at(v).lost_distance = 50;
  at(v).time_to_live = 1.0f;
  at(v).lost_countdown = 1.0f;
  at(v).damage_when_lost = 2;
  at(v).mover.radius = 4;
  entry::vehicle_upkeep(sim_, 0.25f);  // gathers time, no check yet
  EXPECT_EQ(at(v).lost_countdown, 1.0f);
  entry::vehicle_upkeep(sim_, 0.25f);
  EXPECT_EQ(at(v).lost_countdown, 0.5f);
  entry::vehicle_upkeep(sim_, 0.5f);
  EXPECT_EQ(at(v).lost_countdown, 0.0f);
  EXPECT_EQ(at(v).armour->hit_points, 100.0f);  // the check that reaches 0 does no damage
  entry::vehicle_upkeep(sim_, 0.5f);
  EXPECT_EQ(at(v).armour->hit_points, 99.0f);
  entry::vehicle_upkeep(sim_, 0.5f);
  EXPECT_EQ(at(v).armour->hit_points, 98.0f);
}

// A level of its own: a cart spawner carried by a bundle, whose cart is lost 5 m from it, counts down 1 s and
// then loses 2 hit points a second; it is placed 30 m above the ground, so its cart falls out of its reach.
// Side 1's spawn point lies beside where the cart comes down.
const char* LOST_CART =
    "ObjectTemplate.create BFSoldier GermanSoldier\r\nObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\n"
    "GeometryTemplate.create StandardMesh Cart_M\r\nGeometryTemplate.file demo/cart\r\n"
    "ObjectTemplate.create PlayerControlObject Cart\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.geometry Cart_M\r\nObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\n"
    "ObjectTemplate.create ObjectSpawner CartSpawner\r\nObjectTemplate.setObjectTemplate 1 Cart\r\n"
    "ObjectTemplate.team 1\r\nObjectTemplate.timeToLive 1\r\nObjectTemplate.distance 5\r\n"
    "ObjectTemplate.damageWhenLost 2\r\n"
    "ObjectTemplate.create Bundle CartPark\r\nObjectTemplate.addTemplate CartSpawner\r\n"
    "ObjectTemplate.create SpawnPoint GermanSpawn\r\nObjectTemplate.setGroup 1\r\n"
    "Object.create GermanSpawn\r\nObject.absolutePosition 101.8/0.2/110\r\n"
    "SpawnPointManager.group 1\r\nSpawnPointManager.groupTeam 1\r\n"
    "game.setNumberOfTickets 1 100\r\ngame.setNumberOfTickets 2 100\r\n";

// Through the tick: the lost cart counts down and decays; a soldier nobody plays standing by it changes nothing,
// and a player's soldier who spawns just inside its bounding radius attends it.
TEST(LostVehicleUpkeep, APlayersSoldierBesideALostVehicleAttendsIt) {
  sim::testing::ObstacleLevel meshes;
  meshes.box_mesh("demo/cart", {-1.5f, 0, -3}, {1.5f, 2, 3});
  const std::unique_ptr<sim::Level> level = meshes.level(LOST_CART);
  sim::testing::DemoPlayers game(*level);
  const auto park = create::create_object(game.sim, "CartPark", {100, 30, 110}, sim::IDENTITY3);
  ASSERT_TRUE(park);
  std::optional<ObjectRow> cart;
  for (int t = 0; t < 300 && !cart; ++t) {
    game.tick();
    for (uint64_t r = 0; r < game.sim.control_objects.size(); ++r) {
      if (game.sim.control_objects[ObjectRow(r)].template_name == "Cart") cart = ObjectRow(r);
    }
  }
  ASSERT_TRUE(cart) << "the spawner made its cart";
  const auto c = [&]() -> sim::ControlObject& { return game.sim.control_objects[*cart]; };
  EXPECT_TRUE(c().spawner_link);
  EXPECT_EQ(c().lost_distance, 5.0f);
  EXPECT_EQ(c().damage_when_lost, 2.0f);
  // It comes down on the ground, out of its spawner's reach: 1 s of countdown, then 2 hit points a second.
  for (int t = 0; t < 300 && c().lost_countdown > 0; ++t) game.tick();
  ASSERT_EQ(c().lost_countdown, 0.0f);
  EXPECT_EQ(c().armour->hit_points, 100.0f) << "the check that reaches 0 does no damage";
  game.run(60);
  EXPECT_NEAR(c().armour->hit_points, 96.0f, 1.0f) << "two seconds of decay";

  // A soldier nobody plays beside it does not attend it.
  const std::optional<ObjectRow> nobody =
      sim::spawn_control_object(game.sim, "GermanSoldier", c().mover.body.position + sim::Vec3{-2, 1, 0}, {});
  ASSERT_TRUE(nobody);
  const float before = c().armour->hit_points;
  game.run(30);
  EXPECT_LT(c().armour->hit_points, before);
  EXPECT_EQ(c().lost_countdown, 0.0f);

  // A player joins and spawns beside it, within its bounding radius: the countdown starts again and the decay stops.
  const PlayerRow p = game.join(sim::Side::One, 0, false);
  ASSERT_FALSE(HasFatalFailure());
  const sim::Vec3 apart = game.at(p) - c().mover.body.position;
  ASSERT_LT(std::sqrt(dot(apart, apart)), c().mover.radius) << "he stands inside its bounding radius";
  game.run(15);
  EXPECT_EQ(c().lost_countdown, 1.0f);
  const float attended = c().armour->hit_points;
  game.run(90);
  EXPECT_EQ(c().armour->hit_points, attended);
  EXPECT_EQ(c().lost_countdown, 1.0f);
}

TEST(SubmarineUpkeep, ASubmarineUsesAndRegainsAirWithinItsBounds) {
  // A submarine and its crewman made from their templates; the air loss, gain, crew damage, unread value, refill
  // depth, crush depth and hull damage come from its "submarineData".
  const ObjectLevel level(
      "ObjectTemplate.create PlayerControlObject U_Boat\r\nObjectTemplate.hasMobilePhysics 1\r\n"
      "ObjectTemplate.hasArmor 1\r\nObjectTemplate.hitPoints 100\r\n"
      "ObjectTemplate.submarineData 1 0.5 4 0 2 30 10\r\n"
      "ObjectTemplate.create BFSoldier Crew\r\nObjectTemplate.hasArmor 1\r\nObjectTemplate.hitPoints 10\r\n");
  sim::Sim sim = sim::Sim::create(level.level(), 1.0 / 30);
  const std::optional<ObjectRow> sub = sim::spawn_control_object(sim, "U_Boat", {}, {});
  const std::optional<ObjectRow> crew = sim::spawn_control_object(sim, "Crew", {}, {});
  ASSERT_TRUE(sub && crew);
  ASSERT_TRUE(sim.control_objects[*sub].submarine);
  EXPECT_EQ(sim.control_objects[*sub].submarine->air, 1.0f);
  entry::enter_seat(sim, *crew, *sub, 0);
  const auto u = [&]() -> sim::ControlObject& { return sim.control_objects[*sub]; };
  // The contact pass measures how deep the hull lies; here it is given.
  u().mover.body.immersion = 40;
  entry::vehicle_upkeep(sim, 0.5f);
  EXPECT_EQ(u().submarine->air, 0.5f);
  EXPECT_EQ(u().armour->hit_points, 95.0f);  // below the crush depth
  EXPECT_EQ(sim.control_objects[*crew].armour->hit_points, 10.0f);
  u().mover.body.immersion = 2;  // exactly at the refill depth
  entry::vehicle_upkeep(sim, 0.5f);
  EXPECT_EQ(u().submarine->air, 0.75f);
  entry::vehicle_upkeep(sim, 0.5f);
  EXPECT_EQ(u().submarine->air, 1.0f) << "never above 1";
  u().mover.body.immersion = 40;
  entry::vehicle_upkeep(sim, 0.5f);
  entry::vehicle_upkeep(sim, 0.5f);
  entry::vehicle_upkeep(sim, 0.5f);  // air below 0: clamped, and the crew suffocates
  EXPECT_EQ(u().submarine->air, 0.0f);
  EXPECT_EQ(sim.control_objects[*crew].armour->hit_points, 8.0f);
}

}  // namespace
