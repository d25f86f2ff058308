// The firefight allocation tests allow one thing to allocate: a list finding no room left and growing. These read
// the lists' room before and after a tick.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/sim.h"

namespace sim::testing {

// The room of the history logs a firing tick appends to (hits, creations, damages; the server trims them later).
inline std::array<size_t, 4> history_log_room(const Sim& sim) {
  return {sim.hit_log.entries.capacity(), sim.hit_log2.capacity(), sim.spawn_log.entries.capacity(),
          sim.damage_log.entries.capacity()};
}

// How many of the lists grew between the two readings: each growth is one allocation.
template <size_t N>
uint64_t growths(const std::array<size_t, N>& before, const std::array<size_t, N>& after) {
  uint64_t grown = 0;
  for (size_t i = 0; i < N; ++i) grown += before[i] != after[i] ? 1 : 0;
  return grown;
}

}  // namespace sim::testing
