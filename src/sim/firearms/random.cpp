// The Lehmer generator, its unit draws, the table pair of a shot and the draw of a random value.
#include "sim/firearms/random.h"

#include <cmath>

namespace firearms {
namespace {

constexpr uint32_t LEHMER_MODULUS = 0x7fffffffu;  // 2^31 − 1

// s · factor modulo 2^31 − 1 for a 15-bit factor, in 32-bit arithmetic: the state's low 16 and high 15 bits are
// multiplied apart and the carry above bit 31 folded back (2^31 ≡ 1).
uint32_t times_mod(uint32_t s, uint32_t factor) {
  uint32_t lo = factor * (s & 0xffffu);
  uint32_t hi = factor * (s >> 16);
  lo += (hi & 0x7fffu) << 16;
  lo += hi >> 15;
  // The sum stays below 2^32, and below 2^31 − 1 after one subtraction.
  if (lo >= LEHMER_MODULUS) lo -= LEHMER_MODULUS;
  return lo;
}

}  // namespace

int32_t lehmer_step(int32_t& state) {
  uint32_t s = static_cast<uint32_t>(state) & LEHMER_MODULUS;
  s = times_mod(s, 24112u);
  s = times_mod(s, 26143u);
  state = static_cast<int32_t>(s);
  return state;
}

double unit_draw(int32_t state) {
  uint32_t bits = (static_cast<uint32_t>(state) >> 7) | 1u;
  return static_cast<double>(bits + 1u) * (1.0 / 16777216.0);
}

TableDraws table_draws(uint32_t seed, int32_t position) {
  const auto& table = rand_table();
  uint32_t i1 = (seed + static_cast<uint32_t>(position)) & 1023u;
  uint32_t i2 = i1 <= 512 ? i1 + 512 : i1 - 512;
  int32_t s1 = static_cast<int32_t>(i1) + table[i1];
  int32_t s2 = static_cast<int32_t>(i2) + table[i2];
  lehmer_step(s1);
  lehmer_step(s2);
  return {.u1 = unit_draw(s1), .u2 = unit_draw(s2), .r2 = s2};
}

float sample_random(const create::RandomValue& value, int32_t& state) {
  float result = value.first;
  switch (value.kind) {
    case create::RandomKind::Uniform: {
      double u = unit_draw(lehmer_step(state));
      double a = value.first, b = value.second;
      result = static_cast<float>(a + (b - a) * u);
      break;
    }
    case create::RandomKind::Exponential: {
      float u = static_cast<float>(unit_draw(lehmer_step(state)));
      result = static_cast<float>(-static_cast<double>(value.first) * static_cast<double>(std::log(u)));
      break;
    }
    case create::RandomKind::None:
    case create::RandomKind::Normal: break;  // the value itself: a normal value is not distributed
  }
  if (value.random_sign && !(unit_draw(lehmer_step(state)) > 0.5)) result = -result;
  return result;
}

}  // namespace firearms
