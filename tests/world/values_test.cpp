// The readers of template values: lenient numbers and triples, slash lists, random-geometry names, and the
// strict single-value readers the spawners and the terrain use.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "world/values.h"

namespace {

using world::Vec3d;

// Each text is read from its first character for the longest prefix that forms a number, and the
// rest is dropped. "2e+" falls back to 2 because an exponent without digits is not part of the
// number, while "2e-1y" gives 0.2.
TEST(Values, LenientNumbersTakeTheLongestLeadingNumber) {
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  // Overflow is still a number here: "1e999" gives infinity, not nullopt. "0x10" stops at the x
  // and gives 0, so hexadecimal is not read.
  const Case cases[] = {
      {"12.5", 12.5},  {"12.5m", 12.5},  {"3e2x", 300},    {"-4/", -4},     {"abc", std::nullopt},
      {"+7", 7},       {".5x", 0.5},     {"-.25", -0.25},  {"5.", 5},       {"5.x", 5},
      {"2e", 2},       {"2e+", 2},       {"2e-1y", 0.2},   {"1e999", INFINITY}, {"+", std::nullopt},
      {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"inf", INFINITY}, {"INFINITY", INFINITY},
      {" 1", std::nullopt},  // no trimming here: the triple reader trims its parts
      {"0x10", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(world::lenient_f64(c.text), c.want);
  }
  // NaN is unequal to itself, so the table's EXPECT_EQ cannot check it.
  auto nan = world::lenient_f64("nan");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
}

TEST(Values, TriplesNeedExactlyThreeNumbers) {
  struct Case {
    std::optional<std::string> text;
    std::optional<Vec3d> want;
  };
  // A trailing tail is dropped as in the lenient reader, but the part count is strict, and an
  // empty part as in "1//3" fails the whole triple.
  const Case cases[] = {
      {"1/2/3", Vec3d{1, 2, 3}},
      {" 1 / 2 /3", Vec3d{1, 2, 3}},
      {"1/2/3abc", Vec3d{1, 2, 3}},
      {"-1.5/0/2e1", Vec3d{-1.5, 0, 20}},
      {"\xC2\xA0" "4/5/6\t", Vec3d{4, 5, 6}},  // Unicode white space is trimmed too
      {"1/2", std::nullopt},
      {"1/2/3/4", std::nullopt},
      {"a/2/3", std::nullopt},
      {"1//3", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("<none>"));
    EXPECT_EQ(world::parse_vec3(c.text), c.want);
  }
}

TEST(Values, SlashListsReadEveryPart) {
  EXPECT_EQ(world::split_slashes("1/ 2 /3.5/4"), (std::vector<double>{1, 2, 3.5, 4}));
  EXPECT_EQ(world::split_slashes("7"), (std::vector<double>{7}));
  // One bad part loses the whole list. An empty text counts as a single unreadable part, not as an
  // empty list.
  EXPECT_EQ(world::split_slashes(""), std::nullopt);
  EXPECT_EQ(world::split_slashes("1/x"), std::nullopt);
  EXPECT_EQ(world::split_slashes("1/"), std::nullopt);
}

TEST(Values, RandomGeometriesAppendOneForACountFromOne) {
  struct Case {
    std::vector<std::string> values;
    const char* want;
  };
  // Only the first value decides, as the last row shows with its unreadable second value. Anything
  // not a whole number from 1 to 2147483647 leaves the name bare.
  const Case cases[] = {
      {{"3"}, "Tree1"},        {{"+1"}, "Tree1"},      {{" 2 "}, "Tree1"},    {{"0"}, "Tree"},
      {{"-2"}, "Tree"},        {{"x"}, "Tree"},        {{}, "Tree"},          {{"2.5"}, "Tree"},
      {{"2147483648"}, "Tree"},  // beyond a signed 32-bit number
      {{"2147483647", "x"}, "Tree1"},
  };
  for (const Case& c : cases) {
    // front() on an empty vector is undefined, hence the separate label.
    SCOPED_TRACE(c.values.empty() ? "<empty>" : c.values.front());
    EXPECT_EQ(world::random_geometry_name("Tree", c.values), c.want);
  }
}

TEST(Values, SingleValueReadersAreStrict) {
  auto v = [](std::vector<std::string> values) { return values; };
  std::vector<std::string> none_values;
  // The span does not own the strings. A vector made by v() lives until the end of the full
  // expression, long enough for the reader called inside it.
  auto of = [](const std::vector<std::string>& values) { return std::optional<std::span<const std::string>>(values); };

  EXPECT_EQ(world::read_f64(of(v({"2048"}))), 2048);
  EXPECT_EQ(world::read_f64(of(v({"2048m"}))), std::nullopt);
  EXPECT_EQ(world::read_f64(of(v({" 1"}))), std::nullopt);
  EXPECT_EQ(world::read_f64(of(none_values)), std::nullopt);
  EXPECT_EQ(world::read_f64(std::nullopt), std::nullopt);

  EXPECT_EQ(world::read_u32(of(v({"+2"}))), 2u);
  EXPECT_EQ(world::read_u32(of(v({"-1"}))), std::nullopt);
  // 4294967296 is 2^32, one past the largest u32.
  EXPECT_EQ(world::read_u32(of(v({"4294967296"}))), std::nullopt);
  EXPECT_EQ(world::read_i64(of(v({"-3"}))), -3);
  EXPECT_EQ(world::read_i64(of(v({"3x"}))), std::nullopt);

  // The flag trims white space, unlike read_f64 above, then wants the text "1" itself: "01" is
  // false although its number is 1.
  EXPECT_TRUE(world::read_flag(of(v({" 1 "}))));
  EXPECT_FALSE(world::read_flag(of(v({"true"}))));
  EXPECT_FALSE(world::read_flag(of(v({"01"}))));
  EXPECT_FALSE(world::read_flag(of(none_values)));

  EXPECT_EQ(world::forward_slashes("bf1942\\levels\\x/heightmap"), "bf1942/levels/x/heightmap");
}

}  // namespace
