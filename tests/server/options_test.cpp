// The command line's value readers: counts, floats, welcome lines, the start delay and the bots' play.
#include "server/options.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// An empty `want` marks text that must be refused. The largest 64-bit value is read, and one more
// is refused instead of wrapping to 0.
TEST(ParseNumber, ReadsUnsignedDecimalsWithOnePlusAndNamesTheOptionOtherwise) {
  struct Case { const char* value; std::optional<uint64_t> want; };
  const Case cases[] = {
      {"0", 0}, {"+80", 80}, {"70000", 70000}, {"18446744073709551615", std::numeric_limits<uint64_t>::max()},
      {"18446744073709551616", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt},
      {"-", std::nullopt}, {"++1", std::nullopt}, {"1.5", std::nullopt}, {" 1", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = server::parse_number("--port", c.value);
    if (c.want) {
      ASSERT_TRUE(got) << c.value;
      EXPECT_EQ(*got, *c.want) << c.value;
    } else {
      ASSERT_FALSE(got) << c.value;
      // The message repeats the value as typed, so an empty one leaves the text ending in a blank.
      EXPECT_EQ(got.error().message, std::string("--port: not a number: ") + c.value);
    }
  }
}

TEST(Seconds, TimesThirtySaturatesInsteadOfWrappingToAShortRun) {
  EXPECT_EQ(server::steps_of_seconds(0), 0u);
  EXPECT_EQ(server::steps_of_seconds(10), 300u);
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  // The last count that fits: 614891469123651720 seconds give 18446744073709551600 steps, 15 below
  // the maximum. One second more would wrap to 14 steps.
  EXPECT_EQ(server::steps_of_seconds(max / 30), (max / 30) * 30);
  EXPECT_EQ(server::steps_of_seconds(max / 30 + 1), max);  // wrapping would give a run of a few steps
  EXPECT_EQ(server::steps_of_seconds(max), max);
}

TEST(ParseFloat, StandardDecimalNotationOnly) {
  EXPECT_EQ(server::parse_float("10"), 10.0f);
  EXPECT_EQ(server::parse_float("-5"), -5.0f);
  EXPECT_EQ(server::parse_float("2.5e1"), 25.0f);
  EXPECT_EQ(server::parse_float("INF"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(server::parse_float("-Infinity"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(*server::parse_float("nan")));
  // Stricter than strtof, which skips leading blanks, reads hex and stops quietly at trailing
  // text.
  for (const char* bad : {"", " 1", "1 ", "ten", "0x10", "1,5", "+", "--1"}) EXPECT_FALSE(server::parse_float(bad)) << bad;
}

TEST(Options, FirstOccurrenceCountsAndWelcomeGathersEveryOne) {
  // The second --welcome is followed by --port, which is taken as its text. The search for --port
  // still finds the earlier one, with value 1.
  const std::vector<std::string> args{"g", "m", "l", "--welcome", "a", "--port", "1", "--welcome", "--port", "2",
                                      "--bots"};
  EXPECT_EQ(server::option_value(args, "--port"), "1");
  EXPECT_EQ(server::option_value(args, "--bots"), std::nullopt);  // last, without a value
  EXPECT_EQ(server::welcome_lines(args), (std::vector<std::string>{"a", "--port"}));
}

TEST(Options, StartDelayFromTheFirstSettingElseTwenty) {
  using E = sim::SettingEntry;
  EXPECT_EQ(server::start_delay({}), 20.0f);
  EXPECT_EQ(server::start_delay({E{"servergamestartdelay", "5"}, E{"servergamestartdelay", "9"}}), 5.0f);
  // A value that isn't a number falls back to the default of twenty.
  EXPECT_EQ(server::start_delay({E{"servergamestartdelay", "soon"}}), 20.0f);
}

TEST(Options, BotsPlayAsTeamsOnlyForTheTwoWords) {
  // Only the part before a colon is compared, and whatever follows it is ignored. Case matters,
  // and the word must match in full.
  for (const char* yes : {"bots", "bots3", "bots:x", "bots3:"}) EXPECT_TRUE(server::is_bots(yes)) << yes;
  for (const char* no : {"", "Bots", "bots4", "alone", ":bots"}) EXPECT_FALSE(server::is_bots(no)) << no;
}

}  // namespace
