// The server's step in the steady state of the recorded game allocates nothing: every heap allocation the
// program makes goes through the counting operator new (tests/support/counting_new.cpp). The game's steady stretch is made
// longer, so that every client has joined, caught up and filled its 60 baselines well before the 300 steps that
// are counted (the clients' packets are filed outside the count, as the endpoint files them between steps).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../recorded_game.h"
#include "support/counting_new.h"

namespace {

TEST(SteadyStep, ThreeHundredStepsOfTheRecordedGameAllocateNothing) {
  constexpr uint64_t WARM_STEPS = 200;  // after the joining: every ring of baselines full, twice over
  constexpr uint64_t COUNTED_STEPS = 300;
  server::testing::RecordedGame game(WARM_STEPS + COUNTED_STEPS);
  while (game.step_number < server::testing::RECORDED_JOINED_BY + WARM_STEPS) game.play_one();
  for (auto& c : game.clients) c.received.reserve(c.received.size() + COUNTED_STEPS);
  uint64_t outside_tick = 0, in_tick = 0, in_tick_max = 0;
  for (uint64_t i = 0; i < COUNTED_STEPS; ++i) {
    game.prepare_step();
    // The step as server::step runs it, in its two halves, the tick's share counted apart.
    const uint64_t step_tick = counting_new::allocations_of([&] { server::advance(*game.game); });
    in_tick += step_tick;
    in_tick_max = std::max(in_tick_max, step_tick);
    const std::vector<std::pair<uint64_t, std::span<const uint8_t>>>* payloads = nullptr;
    outside_tick += counting_new::allocations_of([&] { payloads = &server::snapshots(*game.game); });
    game.note(*payloads);
    game.step_number += 1;
  }
  std::printf("allocations in %llu steps: %llu in the capture and the snapshots, %llu in the inputs, the tick and "
              "the radio (at most %llu in one step)\n",
              static_cast<unsigned long long>(COUNTED_STEPS), static_cast<unsigned long long>(outside_tick),
              static_cast<unsigned long long>(in_tick), static_cast<unsigned long long>(in_tick_max));
  EXPECT_EQ(outside_tick, 0u);
  EXPECT_EQ(in_tick, 0u) << "the inputs, the tick and the radio";
}

}  // namespace
