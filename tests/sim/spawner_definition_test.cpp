// Spawner states from the level's spawner definitions: slots, the template of the spawner's side (the later of
// two), the timer at the start and the places, narrowed to 32-bit floats.
#include "sim/modes/spawner_definition.h"

#include <gtest/gtest.h>

namespace {

TEST(SpawnerDefinition, AStateTakesItsSidesTemplateSlotsTimerAndPlace) {
  world::Spawner d{.template_name = "Tanks",
                   .name = "Base1_Tanks",
                   .osid = 4,
                   .team = 2,
                   .team_given = true,
                   .position = {10, 1, 20},
                   .rotation = {90, 0, 0},
                   .object_templates = {{2, "Tiger"}, {1, "Sherman"}, {2, "Panther"}},
                   .spawn_offset = {0, 0.5, 0},
                   .max_spawn_delay = 45,
                   .time_to_live = 12,
                   .distance = 70,
                   .damage_when_lost = 3,
                   .max_spawned = 0,
                   .radius = 8,
                   .hold_object = true,
                   .team_on_vehicle = true};
  sim::SpawnerState s = spawner::from_definition(d);
  EXPECT_EQ(s.control_point, 4);
  EXPECT_EQ(s.name, "Base1_Tanks");
  EXPECT_TRUE(s.team_given);
  EXPECT_EQ(s.team, sim::Side::Two);
  EXPECT_EQ(s.template_name, "Panther");
  EXPECT_EQ(s.team_templates.size(), 3u);
  EXPECT_EQ(s.spawned.size(), 1u);  // maxNrOfObjectSpawned 0 still gets one slot
  EXPECT_EQ(s.timer, -1.0f);        // spawns at the next step
  EXPECT_EQ(s.respawn_delay, 45.0f);
  EXPECT_EQ(s.spawner_position, (sim::Vec3{10, 1, 20}));
  EXPECT_EQ(s.position, (sim::Vec3{10, 1.5f, 20}));
  EXPECT_EQ(s.angles, (sim::Vec3{90, 0, 0}));
  EXPECT_TRUE(s.lost_rule);
  EXPECT_EQ(s.lost_distance, 70.0f);
  EXPECT_EQ(s.time_to_live, 12.0f);
  EXPECT_EQ(s.damage_when_lost, 3.0f);
  EXPECT_EQ(s.radius, 8.0f);
  EXPECT_TRUE(s.active);
  EXPECT_TRUE(s.hold_object);
  EXPECT_FALSE(s.holding);
  EXPECT_TRUE(s.team_on_vehicle);

  d.spawn_delay_at_start = true;
  d.team = 3;
  d.max_spawned = 3;
  s = spawner::from_definition(d);
  EXPECT_EQ(s.timer, 45.0f);
  EXPECT_EQ(s.template_name, "");  // no template for that side
  EXPECT_EQ(s.spawned.size(), 3u);
}

}  // namespace
