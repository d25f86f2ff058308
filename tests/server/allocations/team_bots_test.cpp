// Sixteen team bots playing the demo round allocate nothing once warm: after two simulated minutes, a further
// minute of the server's step (the tick, the capture, the snapshots for nobody) is counted whole, deaths,
// respawns and spawn choices included. The bots' traces are off (no CORVALISK_BOTS_* switch is set here).
#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "bots/attach/attach.h"
#include "server/game.h"
#include "support/bot_demo.h"
#include "support/counting_new.h"

namespace {

TEST(TeamBotAllocations, AMinuteOfSixteenTeamBotsAfterTwoAllocatesNothing) {
  bot_api::set_team_bots(true);
  server::ServerGame game{.sim = server::new_game(bot_demo::level(), 16)};
  game.sim.start_countdown = 0;
  game.sim.round_running = true;
  for (uint64_t i = 0; i < 2 * 60 * 30; ++i) (void)server::step(game);
  uint64_t deaths = 0;
  for (const sim::Player& p : game.sim.players) deaths += p.deaths;
  const uint64_t counted = counting_new::allocations_of([&] {
    for (uint64_t i = 0; i < 60 * 30; ++i) (void)server::step(game);
  });
  uint64_t later = 0;
  for (const sim::Player& p : game.sim.players) later += p.deaths;
  std::printf("a minute of 16 team bots: %llu allocations, %llu deaths in it\n",
              static_cast<unsigned long long>(counted), static_cast<unsigned long long>(later - deaths));
  EXPECT_EQ(counted, 0u);
}

}  // namespace
