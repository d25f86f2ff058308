// Small hand-made terrains for the world tests.
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

namespace world_test {

inline world::World make_world(uint64_t res, double world_size, std::vector<uint16_t> samples) {
  world::World w;
  w.res = res;
  w.world_size = world_size;
  w.heightmap = std::move(samples);
  return w;
}

// The worked example: 2 × 2 samples 0, 256 (row 0) and 256, 256 (row 1) over a 2 m world.
inline world::World example_world() { return make_world(2, 2, {0, 256, 256, 256}); }

}  // namespace world_test
