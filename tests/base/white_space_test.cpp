// Unicode white space: the property itself, trimming, the split at the first blank and the split into words.
#include "base/white_space.h"

#include <gtest/gtest.h>

namespace {

TEST(WhiteSpace, IsTheUnicodeWhiteSpaceProperty) {
  for (char32_t cp : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028,
                      0x2029, 0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(base::is_white_space(cp)) << std::hex << static_cast<uint32_t>(cp);
  }
  for (char32_t cp : {0x00, 0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x180E, 0x200B, 0x2060, 0xFEFF, 0xFFFD}) {
    EXPECT_FALSE(base::is_white_space(cp)) << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(WhiteSpace, TrimsBothEndsOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  a b  ", "a b"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},       // no-break space, ideographic space
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},   // zero-width space is no white space
      {"x\xFF ", "x\xFF"},                  // an ill-formed byte is kept, not split
  };
  for (const Case& c : cases) EXPECT_EQ(base::trim_white_space(c.in), c.out) << c.in;
}

TEST(WhiteSpace, SplitsAtTheFirstWhiteSpaceAndIntoWords) {
  using Pair = std::pair<std::string_view, std::string_view>;
  EXPECT_EQ(base::split_at_first_white_space("game.set  x y"), (Pair{"game.set", " x y"}));
  EXPECT_EQ(base::split_at_first_white_space("one\xC2\xA0two"), (Pair{"one", "two"}));
  EXPECT_EQ(base::split_at_first_white_space("alone"), (Pair{"alone", ""}));
  EXPECT_EQ(base::split_at_first_white_space(""), (Pair{"", ""}));

  using Words = std::vector<std::string_view>;
  EXPECT_EQ(base::white_space_words("  a\tbb \xE2\x80\x83 c "), (Words{"a", "bb", "c"}));
  EXPECT_EQ(base::white_space_words(" \n "), Words{});
  EXPECT_EQ(base::white_space_words("x"), Words{"x"});
}

}  // namespace
