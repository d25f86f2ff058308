// Sixteen team members allocate nothing once warm with the traces off, outside their individual steps: the member
// tick's own part (the side's records, the answers, the context) and the member's radio, over ten simulated seconds
// one minute into a round, with team think running every four seconds on the first member of each side.
#include <gtest/gtest.h>

#include "../team_game.h"
#include "support/counting_new.h"

TEST(TeamAllocations, SteadyMemberTicksAndRadioAllocateNothingOutsideTheStep) {
  auto game = team_test::team_game(16);
  for (int i = 0; i < 60 * 30; ++i) sim::tick(*game);
  moves::StepContext ctx;
  uint64_t allocations = 0;
  size_t asked = 0;
  for (int i = 0; i < 10 * 30; ++i) {
    sim::tick(*game);
    // The same tick again for every member, as its first member would see it: the think is due once per 4 s.
    for (auto& [row, slot] : game->bot_slots) {
      bots::TeamMember* m = team_test::member_of(*game, row);
      if (m == nullptr) continue;
      if (i % 120 == 0) {
        bots::SharedTeam::Lock lock(*m->team);
        lock.team().last_tick_time.reset();
        lock.team().next_think = 0;
      }
      sim::BotView& view = slot.view;
      allocations += counting_new::allocations_of([&] {
        team::member_context(*m, view, ctx);
        (void)team::radio(*m, view);
      });
      ++asked;
    }
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_GE(asked, 16u * 300u);
}
