// A full house of team bots: the server's step with 64 of them on the demo level allocates nothing once the game
// has played two simulated minutes (every bot's kept lists and the way searches' queues at their high-water marks):
// a third minute of steady steps (steady_steps.h: spawns, boardings and new rows left out, as in the recorded
// game's steady step) is counted, the tick's half and the snapshots' half apart.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "bots/attach/attach.h"
#include "server/game.h"
#include "steady_steps.h"

namespace {

constexpr uint64_t BOTS = 64;
constexpr uint64_t MINUTE_STEPS = 60 * 30;
constexpr uint64_t LEFT_OUT_ROOM = 900;  // room for a few new rows and many spawns and boardings

TEST(SteadyStep, AThirdMinuteOfSixtyFourTeamBotsAllocatesNothing) {
  bot_api::set_team_bots(true);
  auto game = server::testing::demo_game(BOTS);
  game->sim.start_countdown = 0;
  game->sim.round_running = true;
  for (uint64_t i = 0; i < 2 * MINUTE_STEPS; ++i) server::step(*game);
  const steady_steps::Counts c = steady_steps::count(*game, MINUTE_STEPS, LEFT_OUT_ROOM);
  std::printf("allocations in a third minute of %llu team bots (%llu steps of spawns and boardings left out): %llu "
              "in the inputs, the tick and the radio (at most %llu in one step, at tick %llu), %llu in the capture "
              "and the snapshots\n",
              static_cast<unsigned long long>(BOTS), static_cast<unsigned long long>(c.left_out),
              static_cast<unsigned long long>(c.in_tick), static_cast<unsigned long long>(c.in_tick_max),
              static_cast<unsigned long long>(c.worst_step), static_cast<unsigned long long>(c.outside_tick));
  EXPECT_EQ(c.counted, MINUTE_STEPS) << "more spawns and boardings than the stretch has room for";
  EXPECT_EQ(game->sim.controllers.size(), BOTS) << "every bot plays";
  EXPECT_EQ(c.in_tick, 0u) << "the inputs, the tick and the radio";
  EXPECT_EQ(c.outside_tick, 0u) << "the capture and the snapshots";
}

}  // namespace
