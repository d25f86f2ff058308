// The weapons' random numbers: the fixed table's goldens, the Lehmer step against plain 64-bit arithmetic, the
// table pair of a shot and the draws of random values by kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "sim/firearms/random.h"

namespace {

using create::RandomKind;
using create::RandomValue;

// These tests pin the weapons' random numbers to exact values, so a change in the arithmetic or in
// the number of draws shows up at once. A seed and a position pick two table entries, each becomes
// a Lehmer state, one step advances it, and unit_draw maps the result to a fraction above 0 and up
// to 1. sample_random instead walks a state its caller owns, and turns the draws into a value by
// kind and optional random sign.
TEST(RandTable, GoldenEntries) {
  const auto& t = firearms::rand_table();
  ASSERT_EQ(t.size(), 1025u);
  EXPECT_EQ(t[0], 41);
  EXPECT_EQ(t[1], 18467);
  EXPECT_EQ(t[2], 6334);
  EXPECT_EQ(t[3], 26500);
  EXPECT_EQ(t[1023], 29873);
  EXPECT_EQ(t[1024], 0);
  EXPECT_EQ(&t, &firearms::rand_table());  // built once, shared
}

TEST(Lehmer, StepMatchesTheSingleMultiplication) {
  int32_t one = 1;
  // The step both overwrites its argument and returns the new state. From 1 that is the multiplier
  // itself, and from 0 the state never leaves 0.
  EXPECT_EQ(firearms::lehmer_step(one), 630360016);
  EXPECT_EQ(one, 630360016);
  int32_t zero = 0;
  EXPECT_EQ(firearms::lehmer_step(zero), 0);
  // Every state of a long walk, including the top of the range, against 64-bit arithmetic.
  int32_t s = 2147483646;
  for (int i = 0; i < 100000; ++i) {
    // The expected value must be taken before the step, which changes s. The product stays below
    // 2^61, so it fits into 64 bits.
    int64_t expected = int64_t{s} * 630360016 % 2147483647;
    ASSERT_EQ(firearms::lehmer_step(s), expected) << i;
  }
}

TEST(Lehmer, UnitDrawIsNeverZero) {
  // The lowest states share one result: 0, 127 and 128 all give 2^-23, and 256 gives 4 * 2^-24 =
  // 2^-22. Zero must not come out, since the exponential draw takes a logarithm.
  EXPECT_EQ(firearms::unit_draw(0), std::ldexp(1.0, -23));
  EXPECT_EQ(firearms::unit_draw(2147483646), 1.0);
  EXPECT_EQ(firearms::unit_draw(127), std::ldexp(1.0, -23));
  EXPECT_EQ(firearms::unit_draw(128), std::ldexp(1.0, -23));
  EXPECT_EQ(firearms::unit_draw(256), std::ldexp(4.0, -24));
}

TEST(TableDraws, EntriesReadBySeedAndPosition) {
  const auto& t = firearms::rand_table();
  struct Case {
    uint32_t seed;
    int32_t position;
    int32_t i1, i2;
  };
  // The first index is seed plus position, wrapped to 0..1023: 1023 + 1 gives 0, and 5 - 6 gives
  // 1023. The second lies 512 further and wraps only above 1024, so 512 leads to 1024 but 513
  // leads to 1.
  for (const Case& c : {Case{0, 0, 0, 512}, Case{0, 512, 512, 1024}, Case{0, 513, 513, 1}, Case{1023, 1, 0, 512},
                        Case{0xffffffffu, 0, 1023, 511}, Case{5, -6, 1023, 511}}) {
    // A starting state is the index plus the table entry found there, so equal entries at
    // different indices still give different states.
    int32_t s1 = c.i1 + t[static_cast<size_t>(c.i1)];
    int32_t s2 = c.i2 + t[static_cast<size_t>(c.i2)];
    firearms::lehmer_step(s1);
    firearms::lehmer_step(s2);
    auto d = firearms::table_draws(c.seed, c.position);
    EXPECT_EQ(d.u1, firearms::unit_draw(s1)) << c.seed << " " << c.position;
    EXPECT_EQ(d.u2, firearms::unit_draw(s2)) << c.seed << " " << c.position;
    EXPECT_EQ(d.r2, s2);
    // The table is never advanced.
    EXPECT_EQ(firearms::table_draws(c.seed, c.position).r2, d.r2);
  }
  // Seed 0, position 512 reads the trailing 0: the second state is 1024 + 0.
  int32_t s = 1024;
  EXPECT_EQ(firearms::table_draws(0, 512).r2, firearms::lehmer_step(s));
}

TEST(SampleRandom, DrawsByKind) {
  struct Case {
    RandomValue value;
    int32_t state;
    float expected;
    int steps;
  };
  // This is the exponential value for parameter 2 at the smallest draw, -2 * ln(2^-23), about
  // 31.9.
  const float ln2_23 = static_cast<float>(-2.0 * static_cast<double>(std::log(std::ldexp(1.0f, -23))));
  for (const Case& c : {
           Case{{RandomKind::None, 3, 9, false}, 5, 3.0f, 0},
           Case{{RandomKind::Normal, 3, 9, false}, 5, 3.0f, 0},
           Case{{RandomKind::None, 3, 9, true}, 0, -3.0f, 1},     // state 0: u = 2^-23 negates
           Case{{RandomKind::Normal, 3, 9, true}, 7, 0.0f, 1},    // sign decided by the draw: checked below
           Case{{RandomKind::Uniform, 2, 2, false}, 77, 2.0f, 1},
           Case{{RandomKind::Uniform, 1, 2, false}, 0, static_cast<float>(1.0 + std::ldexp(1.0, -23)), 1},
           Case{{RandomKind::Exponential, 2, 0, false}, 0, ln2_23, 1},
           Case{{RandomKind::Uniform, 1, 2, true}, 0, -static_cast<float>(1.0 + std::ldexp(1.0, -23)), 2},
       }) {
    int32_t state = c.state;
    int32_t walked = c.state;
    // A copy of the state is advanced by the expected number of draws. Equal end states prove that
    // sample_random used just that many, which matters because every later value depends on it. A
    // uniform value costs one draw even when its bounds are equal, and a random sign costs one
    // more.
    for (int i = 0; i < c.steps; ++i) firearms::lehmer_step(walked);
    float got = firearms::sample_random(c.value, state);
    EXPECT_EQ(state, walked) << create::name(c.value.kind);
    // Only the size is checked, as the sign hangs on the draw. The size is the first parameter, 3;
    // the 9 has no influence.
    if (c.value.kind == RandomKind::Normal && c.value.random_sign) {
      EXPECT_EQ(std::fabs(got), 3.0f);
    } else {
      EXPECT_FLOAT_EQ(got, c.expected) << create::name(c.value.kind) << " " << c.state;
    }
  }
  // Equal bounds with a random sign give the bound or its negation, both over many draws.
  int32_t state = 12345;
  int plus = 0, minus = 0;
  for (int i = 0; i < 200; ++i) {
    float v = firearms::sample_random({RandomKind::Uniform, 4, 4, true}, state);
    ASSERT_EQ(std::fabs(v), 4.0f);
    (v > 0 ? plus : minus) += 1;
  }
  // The starting state is fixed, so the 200 signs are the same in every run and these checks can't
  // fail by chance.
  EXPECT_GT(plus, 0);
  EXPECT_GT(minus, 0);
}

TEST(RandomValueText, ReadsAsTheScriptsWriteIt) {
  struct Case {
    const char* text;
    std::optional<RandomValue> expected;
  };
  // Kind names are trimmed and matched whole without regard to case, so CRD_UNIFORMLY is refused.
  // Missing or unreadable numbers become 0, as the "x" does, and fields after the sign flag are
  // ignored. An unknown kind gives nullopt and not RandomKind::None.
  for (const Case& c : {
           Case{"crd_uniform/1/2/1", RandomValue{RandomKind::Uniform, 1, 2, true}},
           Case{"CRD_UNIFORM/1", RandomValue{RandomKind::Uniform, 1, 0, false}},
           Case{"CRD_NONE", RandomValue{RandomKind::None, 0, 0, false}},
           Case{" CRD_Exponential / 0.5 /x/0/9", RandomValue{RandomKind::Exponential, 0.5f, 0, false}},
           Case{"CRD_UNIFORMLY/1/2/0", std::nullopt},
           Case{"CRD_BOGUS/1/2/0", std::nullopt},
           Case{"", std::nullopt},
       }) {
    EXPECT_EQ(create::read_random_value(c.text), c.expected) << c.text;
  }
}

}  // namespace
