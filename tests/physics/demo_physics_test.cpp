// The demo vehicles' physics through sim::tick on the demo level: a pilot holding the throttle keeps the plane he
// was released in flying, the boat comes to float at its hull height, and the bodies the round start put to rest
// are left where they are.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_physics.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/scripts_writer.h"
#include "physics/craft_step.h"
#include "replica/capture.h"
#include "sim/create/object_factory.h"
#include "support/demo_game_suite.h"

namespace {

using sim::ObjectRow;
using sim::Vec3;

// The fixture gives each test its own level and its own running round, so a test may move or crash
// vehicles without touching the next one. Members are destroyed in reverse order of declaration,
// so sim_ goes before the level_ it was created from; keep them in this order.
class DemoPhysics : public sim::testing::DemoGameSuite {
 protected:
  void SetUp() override {
    level_ = load("conquest");
    ASSERT_TRUE(level_);
    // A tick is 1/30 s, so the tick counts in the tests divide by 30: 300 ticks are 10 s of play.
    // ASSERT_TRUE above returns before a null level is dereferenced, and a fatal failure in SetUp
    // keeps the test body from running.
    sim_.emplace(sim::Sim::create(*level_, 1.0 / 30));
    sim::start_round(*sim_);
  }

  sim::Sim& sim() { return *sim_; }

  ObjectRow make(std::string_view name, Vec3 at) {
    const auto made = create::create_object(sim(), name, at, sim::IDENTITY3);
    // EXPECT, not ASSERT: gtest's fatal macros return nothing and don't compile in a function that
    // returns a value.
    EXPECT_TRUE(made && std::holds_alternative<ObjectRow>(*made)) << name;
    return std::get<ObjectRow>(*made);
  }

  // A human player of side one, ticked until he is in play.
  sim::PlayerRow pilot() {
    const sim::PlayerRow p = players::add_player(sim(), sim::Side::One, false);
    // The limit of 200 ticks, under 7 s, turns a spawn that never comes into a failure instead of
    // an endless loop.
    for (int i = 0; i < 200 && !sim().players[p].in_play; ++i) sim::tick(sim());
    EXPECT_TRUE(sim().players[p].in_play);
    return p;
  }

  std::unique_ptr<sim::Level> level_;
  std::optional<sim::Sim> sim_;
};

TEST_F(DemoPhysics, APlaneReleasedAtSpeedWithTheThrottleHeldKeepsFlying) {
  const sim::PlayerRow p = pilot();
  const ObjectRow plane = make(gamemaker::DEMO_PLANE, {256, 200, 256});
  entry::enter_seat(sim(), *sim().players[p].soldier, plane, 0);
  // The plane was made with the identity rotation, so world z is also its own z axis and 80 m/s
  // along z moves it along its length.
  sim().control_objects[plane].mover.body.velocity = {0, 0, 80};
  const sim::ControlInput throttle{.input = 3, .value = 1};
  for (int i = 0; i < 300; ++i) {
    // The input is applied again before every tick, as from a player who keeps the control held
    // down.
    replica::apply_inputs(sim(), p.value, std::span(&throttle, 1));
    sim::tick(sim());
  }
  const sim::Mover& m = sim().control_objects[plane].mover;
  EXPECT_GT(m.body.position.y, 170.0f) << "a body without wings would have fallen 700 m";
  EXPECT_GT(m.body.velocity.z, 60.0f);
  // Height alone would also pass for a plane caught in a steep dive; the bound on vertical speed
  // shows it is still flying nearly level after 10 s.
  EXPECT_LT(std::fabs(m.body.velocity.y), 10.0f);
  const sim::CraftPart* propeller = nullptr;
  for (const sim::CraftPart& part : m.craft.parts) {
    if (part.name == gamemaker::DEMO_PLANE_PROPELLER) propeller = &part;
  }
  ASSERT_NE(propeller, nullptr);
  EXPECT_TRUE(sim::engine_of(*propeller)->state.running);
  EXPECT_GT(sim::engine_of(*propeller)->state.output, 0.5f);
  EXPECT_FALSE(m.craft.forces.empty());
}

TEST_F(DemoPhysics, TheBoatComesToFloatAtItsHullHeight) {
  const gamemaker::DemoTerrain terrain;
  // The deepest point of the basin on a 4 m grid.
  Vec3 deepest{};
  // The start value lies above any height of the terrain, so the first sample replaces it. The
  // strict comparison below keeps the first of several equally low points.
  double lowest = 1e9;
  for (double x = 0; x < terrain.world_size; x += 4) {
    for (double z = 0; z < terrain.world_size; z += 4) {
      const double h = gamemaker::demo_height_m(terrain, x, z);
      if (h < lowest) {
        lowest = h;
        deepest = {static_cast<float>(x), 0, static_cast<float>(z)};
      }
    }
  }
  const float water = static_cast<float>(terrain.water_level);
  // The boat needs room to bob: with less than 3 m of water it might rest on the ground and the
  // test would say nothing about floating.
  ASSERT_LT(lowest, water - 3);
  const ObjectRow boat = make(gamemaker::DEMO_BOAT, {deepest.x, water + 2, deepest.z});
  // 20 s, enough for the drop from 2 m above the water to die away before the height is read.
  for (int i = 0; i < 600; ++i) sim::tick(sim());
  const sim::Mover& m = sim().control_objects[boat].mover;
  // The part poses are worked out from the body's orientation and position, so a part's y can be
  // compared directly with the water level.
  const auto poses = craft::part_poses(m.craft.parts, m.body.orientation, m.body.position, true, true);
  for (size_t i = 0; i < m.craft.parts.size(); ++i) {
    if (m.craft.parts[i].name != gamemaker::DEMO_BOAT_HULL_FLOAT) continue;
    const float above = poses[i].position.y - water;
    EXPECT_GT(above, 0.0f);
    EXPECT_LT(above, gamemaker::DEMO_BOAT_HULL_HEIGHT);
  }
  EXPECT_TRUE(m.craft.floating);
  EXPECT_LT(std::fabs(m.body.velocity.y), 0.05f);
}

// The rows and a copy of their positions are taken before the ticks, and each object is read
// afresh afterwards. The comparisons are exact on purpose: a body that was integrated even once
// could drift by a rounding step.
TEST_F(DemoPhysics, BodiesAtRestAreLeftUntouched) {
  std::vector<std::pair<ObjectRow, Vec3>> resting;
  for (uint64_t r = 0; r < sim().control_objects.size(); ++r) {
    const sim::ControlObject& o = sim().control_objects[ObjectRow(r)];
    if (!o.removed && o.mover.body.rest_counter == 0) resting.emplace_back(ObjectRow(r), o.mover.body.position);
  }
  ASSERT_FALSE(resting.empty()) << "the round start puts the map's vehicles to rest";
  for (int i = 0; i < 90; ++i) sim::tick(sim());
  for (const auto& [row, at] : resting) {
    const sim::ControlObject& o = sim().control_objects[row];
    EXPECT_EQ(o.mover.body.position, at) << o.template_name;
    EXPECT_EQ(o.mover.body.velocity, Vec3{}) << o.template_name;
    EXPECT_EQ(o.mover.body.rest_counter, 0) << o.template_name;
  }
}

}  // namespace
