// The demo game's data for the bots' vehicles and packs as the game loads it: side 2's engineer carries side 1's
// engineer items, a worn lorry by each base comes out of its spawner at half its hit points on dry ground, and the
// amphibious car by the basin is a car whose engine also drives it on water.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "bots/api/views.h"
#include "bots/individual/supply.h"
#include "drive_game.h"
#include "gamemaker/demo_drive.h"
#include "sim/frames.h"

namespace {

using drive_test::Game;
using drive_test::Side;

TEST(DriveDemo, SideTwoHasAnEngineerKit) {
  Game g{{{Side::Two, 3}, {Side::One, 3}}};
  for (size_t i : {0u, 1u}) {
    SCOPED_TRACE(i);
    const sim::BotView& view = g.view(i);
    for (const char* item : {"repairpack", "exppack", "landmine"}) EXPECT_TRUE(life::kit_slot(view, item)) << item;
  }
}

TEST(DriveDemo, WornLorriesStartAtHalfTheirHitPointsAndTheAmphibiousCarSwims) {
  Game g{{{Side::One, 0}}};
  for (int i = 0; i < 40 * 30; ++i) sim::tick(g.sim);
  int worn = 0, amphibious = 0;
  const float water = static_cast<float>(g.sim.level.world.water_level);
  for (uint64_t r = 0; r < g.sim.control_objects.size(); ++r) {
    const sim::ControlObject& o = g.sim.control_objects[sim::ObjectRow(r)];
    if (o.removed) continue;
    const std::string name(std::string_view(o.template_name));
    const std::optional<float> h = body::terrain_height(g.sim.level, o.mover.body.position.x, o.mover.body.position.z);
    if (name == gamemaker::DEMO_WORN_TRUCK) {
      ++worn;
      ASSERT_TRUE(o.armour);
      EXPECT_FLOAT_EQ(o.armour->hit_points, 0.5f * o.armour->max_hit_points);
      ASSERT_TRUE(h);
      EXPECT_GT(*h, water + 0.5f);
    } else if (name == gamemaker::DEMO_AMPHIBIOUS_CAR) {
      ++amphibious;
      ASSERT_TRUE(h);
      EXPECT_GT(*h, water) << "it waits on the shore";
      const sim::BotView& view = g.view(0);
      const std::optional<bot_api::SoldierView> v = bot_api::soldier_view(view, sim::ObjectRow(r));
      ASSERT_TRUE(v);
      EXPECT_EQ(v->kind, craft::VehicleKind::Car);
      EXPECT_TRUE(v->powered);
      const bool water = std::any_of(o.mover.craft.parts.begin(), o.mover.craft.parts.end(), [](const auto& p) {
        const sim::EnginePart* e = sim::engine_of(p);
        return e && (e->engine_type & sim::ENGINE_WATER) != 0 && (e->engine_type & sim::ENGINE_WHEELS) != 0;
      });
      EXPECT_TRUE(water) << "an engine with the wheels' and the water's bits";
    }
  }
  EXPECT_EQ(worn, 2);
  EXPECT_EQ(amphibious, 1);
}

// Each base's worn lorry waits about 45 m from the base's spawn point, within an engineer's search for work, with
// its driver's door on the side that faces the spawn, so that a bot coming from there reaches the door without
// walking round the hull, and its nose toward the middle of the level, where its driver's way leads.
TEST(DriveDemo, EachWornLorryWaitsByItsBasesSpawnWithItsDoorTowardIt) {
  Game g{{{Side::One, 0}}};
  for (int i = 0; i < 40 * 30; ++i) sim::tick(g.sim);
  const auto flat = [](sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
  int worn = 0;
  for (uint64_t r = 0; r < g.sim.control_objects.size(); ++r) {
    const sim::ControlObject& o = g.sim.control_objects[sim::ObjectRow(r)];
    if (o.removed || o.template_name != gamemaker::DEMO_WORN_TRUCK) continue;
    ++worn;
    const sim::Vec3 at = o.mover.body.position;
    // The nearer of the two bases' spawn points.
    std::optional<sim::Vec3> spawn;
    for (int64_t group : {1, 2}) {
      const sim::Vec3 p = g.sim.conquest->spawn_groups.at(group).spawn_points.at(0).position;
      if (!spawn || flat(p, at) < flat(*spawn, at)) spawn = p;
    }
    EXPECT_GT(flat(*spawn, at), 40.0f);
    EXPECT_LT(flat(*spawn, at), 50.0f);
    // The door's side: from the hull's middle out through the door, square to the lorry's length.
    ASSERT_FALSE(o.seats.empty() || o.seats[0].entry_points.empty());
    const sim::Vec3 door = sim::multiply(o.mover.body.orientation, o.seats[0].entry_points[0].position);
    const sim::Vec3 along = sim::multiply(o.mover.body.orientation, sim::Vec3{0, 0, 1});
    const sim::Vec3 side = door - along * dot(door, along);
    const float toward = (side.x * (spawn->x - at.x) + side.z * (spawn->z - at.z)) /
                         (std::hypot(side.x, side.z) * flat(*spawn, at));
    EXPECT_GT(toward, 0.95f) << "the door's side faces the spawn";
    const float middle = (along.x * (1000 - at.x) + along.z * (1000 - at.z)) / std::hypot(1000 - at.x, 1000 - at.z);
    EXPECT_GT(middle, 0.95f) << "its nose points at the middle of the level";
  }
  EXPECT_EQ(worn, 2);
}

}  // namespace
