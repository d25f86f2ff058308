// The weapons' own random numbers, which repeat exactly from run to run: the fixed table of 1025 entries that a
// shot's spread reads, the Lehmer generator of a weapon state (and of the soldier's recoil draws), and the draw of a
// script's random value. Nothing here touches the simulation's random state.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "sim/create/property_value.h"

namespace firearms {

inline constexpr size_t RAND_TABLE_SIZE = 1025;  // 1024 generator outputs and a trailing 0 that shots read

// The table, built by its first reader and read-only afterwards.
const std::array<int32_t, RAND_TABLE_SIZE>& rand_table();

// s · 630360016 modulo 2^31 − 1, worked as two 32-bit multiplications; 0 stays 0.
int32_t lehmer_step(int32_t& state);

// The unit draw of a state just stepped: in (0, 1], never 0.
double unit_draw(int32_t state);

// The two unit draws a shot's spread uses, with the second Lehmer result (which reseeds the weapon state).
struct TableDraws {
  double u1 = 0;
  double u2 = 0;
  int32_t r2 = 0;
};
TableDraws table_draws(uint32_t seed, int32_t position);

// One number drawn from `value`; the state advances once per unit draw used (0, 1 or 2 steps).
float sample_random(const create::RandomValue& value, int32_t& state);

}  // namespace firearms
