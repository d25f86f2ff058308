// Soldiers the team bots seat in the demo's land vehicles, in a game of eight bots made as the command line's
// "--bots 8" makes it: the bots take the tanks and the car, and the vehicles stand and drive on the ground under
// their riders, so the riders stay with them there.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/tick/tick.h"
#include "game_fixture.h"
#include "server/game.h"

namespace {

constexpr uint64_t SIXTY_S = 60 * 30;
// Below the ground under him a rider has sunk: his seat lies above the vehicle's floor.
constexpr float SUNK_BELOW_GROUND_M = 0.5f;

TEST(SeatedGround, RidersOfTheTanksAndCarsStayOnTheGround) {
  sim::Sim s = server::new_game(server::testing::demo_level(), 8);
  s.start_countdown = 0;
  s.round_running = true;
  const std::set<std::string> watched{"Sherman", "Kubelwagen"};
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
  EXPECT_EQ(boarded, watched) << "the team bots board both kinds within the minute";
}

}  // namespace
