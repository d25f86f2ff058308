// The demo game's data for the bots' vehicles and packs as the game loads it: side 2's engineer carries side 1's
// engineer items, a worn lorry by each base comes out of its spawner at half its hit points on dry ground, and the
// amphibious car by the basin is a car whose engine also drives it on water.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bots/api/views.h"
#include "bots/individual/supply.h"
#include "drive_game.h"
#include "gamemaker/demo_drive.h"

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

}  // namespace
