// Sixteen team bots playing the demo round allocate nothing once warm: after two simulated minutes, a further
// minute of the server's steady step (the tick, the capture, the snapshots for nobody) is counted, deaths and spawn
// choices included; the steps of spawns, boardings and new rows are left out and as many further steps counted
// (steady_steps.h, one rule with the 64 bots' step). The bots' traces are off (no CORVALISK_BOTS_* switch is set).
#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "bots/attach/attach.h"
#include "server/game.h"
#include "support/bot_demo.h"
#include "steady_steps.h"

namespace {

constexpr uint64_t MINUTE_STEPS = 60 * 30;
constexpr uint64_t LEFT_OUT_ROOM = 900;  // room for a few new rows and many spawns and boardings

TEST(TeamBotAllocations, AMinuteOfSixteenTeamBotsAfterTwoAllocatesNothing) {
  bot_api::set_team_bots(true);
  server::ServerGame game{.sim = server::new_game(bot_demo::level(), 16)};
  game.sim.start_countdown = 0;
  game.sim.round_running = true;
  for (uint64_t i = 0; i < 2 * MINUTE_STEPS; ++i) (void)server::step(game);
  uint64_t deaths = 0;
  for (const sim::Player& p : game.sim.players) deaths += p.deaths;
  const steady_steps::Counts c = steady_steps::count(game, MINUTE_STEPS, LEFT_OUT_ROOM);
  uint64_t later = 0;
  for (const sim::Player& p : game.sim.players) later += p.deaths;
  std::printf("a minute of 16 team bots (%llu steps of spawns and boardings left out): %llu allocations in the "
              "inputs, the tick and the radio (at most %llu in one step, at tick %llu), %llu in the capture and the "
              "snapshots, %llu deaths in it\n",
              static_cast<unsigned long long>(c.left_out), static_cast<unsigned long long>(c.in_tick),
              static_cast<unsigned long long>(c.in_tick_max), static_cast<unsigned long long>(c.worst_step),
              static_cast<unsigned long long>(c.outside_tick), static_cast<unsigned long long>(later - deaths));
  EXPECT_EQ(c.counted, MINUTE_STEPS) << "more spawns and boardings than the stretch has room for";
  EXPECT_EQ(c.in_tick, 0u) << "the inputs, the tick and the radio";
  EXPECT_EQ(c.outside_tick, 0u) << "the capture and the snapshots";
}

}  // namespace
