/*
 * Pins down how text becomes floats and integers and how floating-point values become integers.
 * Parsing takes the whole text or gives none, so a stray space or suffix is refused. Floats too
 * large to represent become infinity, while integers out of range are refused. The casts never
 * refuse: they clamp to the target type's limits.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ParseFloat, AcceptsTheStandardNotationOnly) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1", true, 1.0},       {"+1.5", true, 1.5},  {"-0.25", true, -0.25}, {"1.", true, 1.0},
      {".5", true, 0.5},      {"1e3", true, 1000},  {"1E-2", true, 0.01},   {"2.5e+1", true, 25},
      {"inf", true, INFINITY}, {"-Infinity", true, -INFINITY}, {"1e400", true, INFINITY},
      {"1e-400", true, 0.0},  {"", false, 0},       {".", false, 0},        {"+", false, 0},
      {" 1", false, 0},       {"1 ", false, 0},     {"1e", false, 0},       {"0x10", false, 0},
      {"1,5", false, 0},      {"nan(1)", false, 0}, {"--1", false, 0},      {"1f", false, 0},
      {"e5", false, 0},
  };
  for (const auto& c : cases) {
    auto v = base::parse_f32(c.text);
    EXPECT_EQ(v.has_value(), c.ok) << c.text;
    // A wrong has_value is already reported above; the guard keeps an empty result from being
    // dereferenced.
    if (v && c.ok) {
      EXPECT_EQ(*v, static_cast<float>(c.value)) << c.text;
    }
  }
  // NaN equals nothing, so it cannot sit in the table, which compares with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(*base::parse_f32("NaN")));
  EXPECT_TRUE(std::isnan(*base::parse_f64("-nan")));
}

TEST(ParseFloat, RoundsToNearestFloat) {
  EXPECT_EQ(*base::parse_f32("0.1"), 0.1f);
  // 16777217 is 2^24 + 1, halfway between the neighbouring floats 16777216 and 16777218.
  EXPECT_EQ(*base::parse_f32("16777217"), 16777216.0f) << "ties go to even";
  EXPECT_EQ(*base::parse_f64("0.1"), 0.1);
  // The largest float is about 3.4028235e38; this text lies more than half a step above it, so it
  // rounds to infinity.
  EXPECT_EQ(*base::parse_f32("3.4028236e38"), INFINITY);
}

TEST(ParseInt, PlainDecimalsThatFit) {
  EXPECT_EQ(base::parse_int<uint32_t>("+42"), 42u);
  EXPECT_EQ(base::parse_int<int32_t>("-42"), -42);
  EXPECT_EQ(base::parse_int<uint32_t>("-1"), std::nullopt);
  EXPECT_EQ(base::parse_int<uint8_t>("256"), std::nullopt);
  EXPECT_EQ(base::parse_int<int32_t>("+-1"), std::nullopt);
  EXPECT_EQ(base::parse_int<int32_t>(""), std::nullopt);
  EXPECT_EQ(base::parse_int<int32_t>("1 "), std::nullopt);
  EXPECT_EQ(base::parse_int<uint64_t>("18446744073709551615"), UINT64_MAX);
}

TEST(SaturateCast, ClampsAndMapsNanToZero) {
  EXPECT_EQ((base::saturate_cast<int32_t>(NAN)), 0);
  EXPECT_EQ((base::saturate_cast<int32_t>(3.0e9)), INT32_MAX);
  EXPECT_EQ((base::saturate_cast<int32_t>(-3.0e9f)), INT32_MIN);
  // This is 2^31, one above INT32_MAX. INT32_MAX converted to float also rounds to 2^31, so a
  // limit check of the form "greater than the maximum" done in float would let this value through.
  EXPECT_EQ((base::saturate_cast<int32_t>(2147483648.0f)), INT32_MAX);
  EXPECT_EQ((base::saturate_cast<int32_t>(-2.9)), -2);
  EXPECT_EQ((base::saturate_cast<uint32_t>(-5.0)), 0u);
  EXPECT_EQ((base::saturate_cast<uint64_t>(INFINITY)), UINT64_MAX);
  EXPECT_EQ((base::saturate_cast<int64_t>(-INFINITY)), INT64_MIN);
  // The two roundings differ only on ties: 2.5 goes to the even 2 or away from zero to 3.
  EXPECT_EQ((base::round_even_saturate<int32_t>(2.5)), 2);
  EXPECT_EQ((base::round_away_saturate<int32_t>(2.5)), 3);
  EXPECT_EQ((base::round_away_saturate<int32_t>(-2.5)), -3);
}

}  // namespace
