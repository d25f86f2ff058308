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

// The soldiers seated in a vehicle, as one sum of their rows and seats: it changes when a bot boards or leaves.
uint64_t seating(const sim::Sim& sim) {
  uint64_t sum = 0;
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const sim::ControlObject& o = sim.control_objects[sim::ObjectRow(r)];
    if (o.in_vehicle) sum += (r + 1) * 1000003 + o.in_vehicle->value * 31 + o.seat;
  }
  return sum;
}

TEST(SteadyStep, ThreeHundredStepsOfTheRecordedGameAllocateNothing) {
  constexpr uint64_t WARM_STEPS = 200;  // after the joining: every ring of baselines full, twice over
  constexpr uint64_t COUNTED_STEPS = 300;
  // A bot boarding a vehicle is no steady step, as a soldier spawning is none: the seat poses his skeleton anew
  // and the vehicle, driven from then on, meets the ground as a moving body for the first time. Such a step and
  // the next are left out, and as many further steps counted instead; the stretch has room for ten boardings.
  constexpr uint64_t BOARDING_ROOM = 20;
  server::testing::RecordedGame game(WARM_STEPS + COUNTED_STEPS + BOARDING_ROOM);
  while (game.step_number < server::testing::RECORDED_JOINED_BY + WARM_STEPS) game.play_one();
  for (auto& c : game.clients) c.received.reserve(c.received.size() + COUNTED_STEPS + BOARDING_ROOM);
  uint64_t outside_tick = 0, in_tick = 0, in_tick_max = 0, counted = 0, boarding = 0, left_out = 0;
  while (counted < COUNTED_STEPS && left_out < BOARDING_ROOM) {
    game.prepare_step();
    const uint64_t seated = seating(game.game->sim);
    // The step as server::step runs it, in its two halves, the tick's share counted apart.
    const uint64_t step_tick = counting_new::allocations_of([&] { server::advance(*game.game); });
    const std::vector<std::pair<uint64_t, std::span<const uint8_t>>>* payloads = nullptr;
    const uint64_t step_out = counting_new::allocations_of([&] { payloads = &server::snapshots(*game.game); });
    game.note(*payloads);
    game.step_number += 1;
    if (seating(game.game->sim) != seated) boarding = 2;
    if (boarding > 0) {
      boarding -= 1;
      left_out += 1;
      continue;
    }
    in_tick += step_tick;
    in_tick_max = std::max(in_tick_max, step_tick);
    outside_tick += step_out;
    counted += 1;
  }
  std::printf("allocations in %llu steps (%llu of boardings left out): %llu in the capture and the snapshots, %llu "
              "in the inputs, the tick and the radio (at most %llu in one step)\n",
              static_cast<unsigned long long>(counted), static_cast<unsigned long long>(left_out),
              static_cast<unsigned long long>(outside_tick), static_cast<unsigned long long>(in_tick),
              static_cast<unsigned long long>(in_tick_max));
  EXPECT_EQ(counted, COUNTED_STEPS) << "more boardings than the stretch has room for";
  EXPECT_EQ(outside_tick, 0u);
  EXPECT_EQ(in_tick, 0u) << "the inputs, the tick and the radio";
}

}  // namespace
