// The supply giving, the sapper, the boarding and the driver of sixteen bots of a server game allocate nothing once
// their kept lists are warm: two minutes of game ticks with the vehicle life controller of tests/support on both
// sides, then thirty seconds counted.
#include <gtest/gtest.h>

#include <memory>

#include "bots/attach/stand_in.h"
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
  vehicle_tests::install_lives(sim, plan);
  for (int i = 0; i < 120 * 30; ++i) sim::tick(sim, false);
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
