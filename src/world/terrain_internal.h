// Helpers shared by the terrain queries of this module only.
// A sample's height is exact in 64-bit: the two scale factors are powers of two.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace terrain {

// Height of the sample at column c (along x), row r (along z) in metres: sample × 2^-16 × 256 × y_scale,
// computed in 64-bit in that order. c and r must be below res.
inline double sample_height(const world::World& w, uint64_t c, uint64_t r) {
  return static_cast<double>(w.heightmap[r * w.res + c]) * 0x1p-16 * 256.0 * w.y_scale;
}

}  // namespace terrain
