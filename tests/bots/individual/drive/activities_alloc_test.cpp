// The supply giving, the sapper, the boarding and the driver of sixteen bots of a server game allocate nothing once
// their kept lists are warm: three minutes of game ticks with the vehicle life controller of tests/support on both
// sides, then thirty seconds counted. The bots carry assault and medic kits and do not walk on their own, so no
// way search over the navigation mesh runs (that search allocates as it stands), and every bot is wounded once.
#include <gtest/gtest.h>

#include <memory>

#include "bots/attach/stand_in.h"
#include "game/players/player_rules.h"
#include "game/tick/tick.h"
#include "gamemaker/scripts_writer.h"
#include "server/game.h"
#include "support/bot_demo.h"
#include "support/counting_new.h"
#include "support/vehicle_life.h"

namespace {

TEST(DriveAlloc, SixteenWarmBotsAllocateNothing) {
  sim::Sim sim = server::new_game(bot_demo::level(), 16);
  sim.start_countdown = 0;
  sim.round_running = true;
  auto plan = std::make_shared<vehicle_tests::LifePlan>();
  plan->world = bots::shared_world(*sim.factories.at(sim::Side::One));
  plan->tuning = life::vehicle_tuning(gamemaker::DEMO_LEVEL);
  plan->watch = false;
  plan->walk = false;
  vehicle_tests::install_lives(sim, plan);
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    sim::Player& p = sim.players[sim::PlayerRow(r)];
    if (p.is_bot) p.kit = players::clamp_kit(sim, p.team, r % 2);
  }
  for (int i = 0; i < 180 * 30; ++i) {
    sim::tick(sim, false);
    if (i == 60 * 30) {
      for (const sim::Player& p : sim.players) {
        if (p.is_bot && p.soldier && sim.control_objects.contains(*p.soldier)) {
          sim::ControlObject& s = sim.control_objects[*p.soldier];
          if (s.armour) s.armour->hit_points = 0.5f * s.armour->max_hit_points;
        }
      }
    }
  }
  // The count works, and the lives run while it counts.
  static int* volatile sink = nullptr;
  EXPECT_GT(counting_new::allocations_of([] {
    sink = new int(1);
    delete sink;
  }), 0u);
  const uint64_t before = plan->life_ticks;
  const uint64_t allocations = counting_new::allocations_of([&] {
    for (int i = 0; i < 30 * 30; ++i) sim::tick(sim, false);
  });
  EXPECT_EQ(allocations, 0u);
  EXPECT_GT(plan->life_ticks - before, 16u * 30 * 25);
}

}  // namespace
