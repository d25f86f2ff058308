// Sixteen team members' steps allocate nothing once warm, with every trace off: two simulated minutes into a
// round, each tick's member ticks are asked once more on the views the bot phase built, counted apart from the
// rest of the simulation. In a program of its own: it replaces operator new to count.
#include <gtest/gtest.h>

#include <vector>

#include "../moves_game.h"
#include "support/counting_new.h"

TEST(MovesAllocations, SixteenMembersStepsAllocateNothingOnceWarm) {
  auto game = moves_test::team_game(16);
  sim::Sim& s = *game;
  for (int i = 0; i < 120 * 30; ++i) sim::tick(s);
  std::vector<sim::ControlInput> inputs;
  inputs.reserve(64);
  uint64_t allocations = 0, steps = 0;
  for (int i = 0; i < 300; ++i) {
    const uint64_t asked = s.tick;  // the tick the bot phase runs in
    sim::tick(s);
    for (auto& entry : s.bot_slots) {
      auto& slot = entry.second;  // a named reference: a lambda may not capture a structured binding in C++20
      const auto it = s.controllers.find(entry.first);
      if (it == s.controllers.end() || !slot.view.soldier || slot.asked_tick != asked) continue;
      allocations += counting_new::allocations_of([&] { it->second->tick(slot.view, inputs); });
      ++steps;
    }
  }
  EXPECT_GT(steps, 300u * 8);
  EXPECT_EQ(allocations, 0u);
}
