// A full house of team bots: the server's step with 64 of them on the demo level allocates nothing once the game
// has played two simulated minutes (every bot's kept lists and the way searches' queues at their high-water marks):
// a third minute of steps is counted, the tick's half and the snapshots' half apart. As in the recorded game's
// steady step, a step in which an object is made (a soldier spawns, a spawner makes a vehicle) or a bot boards or
// leaves a vehicle is no steady step (the object is made from its template, the seat poses the skeleton anew):
// such a step and the next are left out and as many further steps counted instead. A new row of the object table
// is table growth: each capture of the server's ring makes its entry once, so the steps until the ring has been
// written over are left out too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "bots/attach/attach.h"
#include "server/game.h"
#include "support/counting_new.h"

namespace {

constexpr uint64_t BOTS = 64;
constexpr uint64_t MINUTE_STEPS = 60 * 30;
constexpr uint64_t LEFT_OUT_ROOM = 900;  // room for a few new rows and many spawns and boardings

// The objects made so far, the players' soldiers and the soldiers seated in vehicles, as one sum of their serials,
// rows and seats: it changes when an object is made (a soldier spawns, a spawner makes a vehicle), when a soldier
// dies, and when one boards or leaves.
uint64_t seating(const sim::Sim& sim) {
  uint64_t sum = static_cast<uint64_t>(sim.object_counter) * 104729;
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const std::optional<sim::ObjectRow>& soldier = sim.players[sim::PlayerRow(r)].soldier;
    sum += (r + 1) * 7919 * (soldier ? soldier->value + 1 : 0);
  }
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const sim::ControlObject& o = sim.control_objects[sim::ObjectRow(r)];
    if (o.in_vehicle) sum += (r + 1) * 1000003 + o.in_vehicle->value * 31 + o.seat;
  }
  return sum;
}

TEST(SteadyStep, AThirdMinuteOfSixtyFourTeamBotsAllocatesNothing) {
  bot_api::set_team_bots(true);
  auto game = server::testing::demo_game(BOTS);
  game->sim.start_countdown = 0;
  game->sim.round_running = true;
  for (uint64_t i = 0; i < 2 * MINUTE_STEPS; ++i) server::step(*game);
  uint64_t in_tick = 0, in_tick_max = 0, worst_step = 0, outside_tick = 0, counted = 0, left_out = 0, changing = 0;
  while (counted < MINUTE_STEPS && left_out < LEFT_OUT_ROOM) {
    const uint64_t seated = seating(game->sim);
    const uint64_t rows = game->sim.control_objects.size();
    const uint64_t step_tick = counting_new::allocations_of([&] { server::advance(*game); });
    const uint64_t step_out = counting_new::allocations_of([&] { server::snapshots(*game); });
    if (seating(game->sim) != seated) changing = std::max<uint64_t>(changing, 2);
    if (game->sim.control_objects.size() != rows) changing = server::CAPTURE_RING * game->snapshot_interval + 1;
    if (changing > 0) {
      changing -= 1;
      left_out += 1;
      continue;
    }
    counted += 1;
    in_tick += step_tick;
    if (step_tick > in_tick_max) {
      in_tick_max = step_tick;
      worst_step = game->sim.tick;
    }
    outside_tick += step_out;
  }
  std::printf("allocations in a third minute of %llu team bots (%llu steps of spawns and boardings left out): %llu "
              "in the inputs, the tick and the radio (at most %llu in one step, at tick %llu), %llu in the capture "
              "and the snapshots\n",
              static_cast<unsigned long long>(BOTS), static_cast<unsigned long long>(left_out),
              static_cast<unsigned long long>(in_tick), static_cast<unsigned long long>(in_tick_max),
              static_cast<unsigned long long>(worst_step), static_cast<unsigned long long>(outside_tick));
  EXPECT_EQ(counted, MINUTE_STEPS) << "more spawns and boardings than the stretch has room for";
  EXPECT_EQ(game->sim.controllers.size(), BOTS) << "every bot plays";
  EXPECT_EQ(in_tick, 0u) << "the inputs, the tick and the radio";
  EXPECT_EQ(outside_tick, 0u) << "the capture and the snapshots";
}

}  // namespace
