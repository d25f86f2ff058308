// The mode set-ups' number readers: trimmed text, the whole text the number, and none for anything else.
#include "game/modes/script_numbers_internal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

// The table marks where the unsigned reader stops: 4294967295 is the largest uint32_t, and
// 4294967296 gives none instead of wrapping to 0. A minus is refused even for "-0", whose value
// would fit.
TEST(ScriptNumbers, UnsignedTakesAPlusAndDigitsThatFit) {
  struct Case {
    std::string_view text;
    std::optional<uint32_t> want;
  } cases[] = {
      {"7", 7u},          {" +7\t", 7u},          {"007", 7u},         {"4294967295", 4294967295u},
      {"4294967296", {}}, {"", {}},               {"+", {}},           {"+-7", {}},
      {"-0", {}},         {"7x", {}},             {"1 2", {}},         {"99999999999999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(script_numbers::read_u32(c.text), c.want) << c.text;
}

// Trailing characters spoil the whole number: "12a" and "1.5m" give none, where strtol and strtof
// would return 12 and 1.5.
TEST(ScriptNumbers, SignedAndFloatTakeTheWholeTrimmedText) {
  EXPECT_EQ(script_numbers::read_i64(" -12 "), -12);
  EXPECT_EQ(script_numbers::read_i64("+12"), 12);
  EXPECT_EQ(script_numbers::read_i64("12a"), std::nullopt);
  EXPECT_EQ(script_numbers::read_i64("99999999999999999999"), std::nullopt);
  EXPECT_EQ(script_numbers::read_f32(" 1.5 "), 1.5f);
  EXPECT_EQ(script_numbers::read_f32("1.5m"), std::nullopt);
  EXPECT_EQ(script_numbers::read_f32(""), std::nullopt);
}

}  // namespace
