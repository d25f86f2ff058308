// Soldiers the team bots seat in the demo's land vehicles, in a game of eight bots made as the command line's
// "--bots 8" makes it: the vehicles stand on the ground under their riders, so the riders stay with them there. The
// squads of eight bots ride their bases' armoured cars (the tanks and the Kubelwagen have one seat, too few for a
// squad); lone bots take the tanks and drive them over the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "bots/attach/attach.h"
#include "game/tick/tick.h"
#include "game_fixture.h"
#include "server/game.h"
#include "world/level_objects.h"

namespace {

constexpr uint64_t SIXTY_S = 60 * 30;
// Below the ground under him a rider has sunk: his seat lies above the vehicle's floor.
constexpr float SUNK_BELOW_GROUND_M = 0.5f;

TEST(SeatedGround, RidersOfTheSquadsCarsStayOnTheGround) {
  sim::Sim s = server::new_game(server::testing::demo_level(), 8);
  s.start_countdown = 0;
  s.round_running = true;
  const std::set<std::string> watched{"Puma"};
  std::set<std::string> boarded;
  for (uint64_t t = 0; t < SIXTY_S; ++t) {
    sim::tick(s, false);
    for (const sim::ControlObject& o : s.control_objects) {
      if (o.removed || !o.in_vehicle || !o.soldier_anim) continue;
      const sim::ControlObject& v = s.control_objects[*o.in_vehicle];
      if (!watched.contains(v.template_name)) continue;
      boarded.insert(v.template_name);
      const sim::Vec3 at = o.mover.body.position;
      const float ground = s.level.world.height_normal(at.x, at.z).height_m;
      ASSERT_GE(at.y, ground - SUNK_BELOW_GROUND_M)
          << "a rider of the " << v.template_name << " at tick " << s.tick << ", the vehicle at y "
          << v.mover.body.position.y;
    }
  }
  EXPECT_EQ(boarded, watched) << "the squads board their cars within the minute";
}

// Lone bots take the tanks and the car by themselves: sixteen of them, made as "--bots 16" makes them without team
// play. Their drivers drive the tanks over the ground toward a flag, and every driven tank or car keeps inside the
// level's combat area and on its ground.
TEST(SeatedGround, LoneDriversTakeTheTanksOverTheGroundAndKeepThemOnTheLevel) {
  bot_api::set_team_bots(false);
  sim::Sim s = server::new_game(server::testing::demo_level(), 16);
  bot_api::set_team_bots(true);
  s.start_countdown = 0;
  s.round_running = true;
  const std::set<std::string> family{"Sherman", "T34", "Tiger", "M10", "Kubelwagen"};
  const world::CombatArea area = *s.level.world.combat_area;
  std::map<uint64_t, sim::Vec3> boarded_at;  // vehicle row -> where its driver took it
  float tank_drive_m = 0;                    // the farthest a tank got from where its driver took it
  for (uint64_t t = 0; t < 2 * SIXTY_S; ++t) {
    sim::tick(s, false);
    for (uint64_t r = 0; r < s.control_objects.size(); ++r) {
      const sim::ControlObject& v = s.control_objects[sim::ObjectRow(r)];
      if (v.removed || !family.contains(v.template_name) || !v.driver) continue;
      const sim::Vec3 at = v.mover.body.position;
      const sim::Vec3 from = boarded_at.try_emplace(r, at).first->second;
      if (v.template_name != "Kubelwagen") {
        tank_drive_m = std::max(tank_drive_m, std::hypot(at.x - from.x, at.z - from.z));
      }
      ASSERT_TRUE(at.x >= area.min_x && at.x <= area.min_x + area.extent_x && at.z >= area.min_z &&
                  at.z <= area.min_z + area.extent_z)
          << "the " << v.template_name << " at " << at.x << " " << at.z << " at tick " << s.tick;
      ASSERT_GE(at.y, s.level.world.height_normal(at.x, at.z).height_m - SUNK_BELOW_GROUND_M)
          << "the " << v.template_name << " at tick " << s.tick;
    }
  }
  EXPECT_GT(tank_drive_m, 100.0f) << "a bot drives a tank over 100 m";
}

}  // namespace
