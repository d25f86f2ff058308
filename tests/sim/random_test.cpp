// The Sim's random source: xorshift64* from the fixed seed, the same sequence for every Sim.
#include <gtest/gtest.h>

#include <cstdint>

#include "sim/level.h"
#include "sim/sim.h"

namespace {

// The generator as written down: three xorshifts of the 64-bit state, then the high bits of a multiplication.
struct Reference {
  uint64_t x = 0x9E3779B97F4A7C15u;
  uint32_t next() {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return static_cast<uint32_t>((x * 0x2545F4914F6CDD1Du) >> 33);
  }
};

TEST(SimRandom, FirstDrawsFollowTheGeneratorFromTheSeed) {
  sim::Level level;
  sim::Sim s = sim::Sim::create(level, 1.0 / 30.0);

  // Worked out separately with arbitrary-precision integers.
  const uint32_t expected[] = {113367537u, 711075388u, 1411578273u, 1052181955u, 1215064946u, 1324574599u};
  Reference reference;
  for (uint32_t value : expected) {
    EXPECT_EQ(reference.next(), value);
    EXPECT_EQ(sim::random(s), value);
    EXPECT_EQ(s.rng, reference.x);  // the stepped state is stored
  }
}

TEST(SimRandom, FirstDrawIsTheSeedSteppedOnceTimesTheMultiplier) {
  sim::Level level;
  sim::Sim s = sim::Sim::create(level, 1.0 / 30.0);
  const uint64_t stepped = 0x03F721DFFE39B342u;
  EXPECT_EQ(sim::random(s), static_cast<uint32_t>((stepped * 0x2545F4914F6CDD1Du) >> 33));
  EXPECT_EQ(s.rng, stepped);
}

TEST(SimRandom, TwoSimsDrawTheSameSequenceOfThirtyOneBitValues) {
  sim::Level level;
  sim::Sim a = sim::Sim::create(level, 1.0 / 30.0);
  sim::Sim b = sim::Sim::create(level, 1.0 / 30.0);
  for (int i = 0; i < 10000; ++i) {
    const uint32_t value = sim::random(a);
    ASSERT_EQ(value, sim::random(b)) << "draw " << i;
    ASSERT_LT(value, 1u << 31) << "draw " << i;
  }
}

}  // namespace
