#include "base/unicode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Unicode, LowerCasesFully) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ABC xyz", "abc xyz"},
      {"ÀÉÎÕÜ", "àéîõü"},
      {"ΑΒΓ", "αβγ"},
      {"İ", "i\xCC\x87"},                          // the one multi-character mapping
      {"ΟΔΟΣ", "οδος"},                            // final sigma
      {"ΣΑ", "σα"},                                // sigma that starts a word
      {"ΑΣΑ", "ασα"},                              // inside a word: not final
      {"Σ", "σ"},                                  // alone: not final
      {"ǅ", "ǆ"},                                  // title case letter
      {"ДОМ", "дом"},
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},    // Deseret, outside the BMP
  };
  for (const auto& c : cases) EXPECT_EQ(base::to_lower(c.in), c.out) << c.in;
}

TEST(Unicode, Latin1BytesKeepTheirCodes) {
  std::vector<uint8_t> bytes = {'a', 0xE9, 0x00, 0xFF};
  EXPECT_EQ(base::latin1_to_utf8(bytes), std::string("a\xC3\xA9\0\xC3\xBF", 6));
}

TEST(Unicode, LossyDecodingReplacesEachBadSubpart) {
  struct Case {
    std::vector<uint8_t> in;
    const char* out;
  } cases[] = {
      {{'a', 0xFF, 'b'}, "a\xEF\xBF\xBD" "b"},
      {{0xE2, 0x82}, "\xEF\xBF\xBD"},                          // truncated sequence: one replacement
      {{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: three
      {{0xF4, 0x90, 0x80, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF: four
      {{0xC3, 0xA9}, "\xC3\xA9"},
      {{0xEF, 0xBF, 0xBD}, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::utf8_lossy(c.in), c.out);
  EXPECT_TRUE(base::is_valid_utf8("\xEF\xBF\xBD"));
  EXPECT_FALSE(base::is_valid_utf8("\xC0\x80"));
}

TEST(Unicode, AsciiCaseRulesLeaveOtherLettersAlone) {
  EXPECT_TRUE(base::ascii_iequals("BF1942", "bf1942"));
  EXPECT_FALSE(base::ascii_iequals("É", "é"));
  EXPECT_EQ(base::ascii_lower("ÉA"), "Éa");
  EXPECT_TRUE(base::ascii_iends_with("x.RFA", ".rfa"));
  EXPECT_TRUE(base::ascii_istarts_with("Archives/x", "archives/"));
}

// A lookup's lower-cased name: the text itself when nothing changes, else a copy, at any length.
TEST(Unicode, AsciiLoweredForLookupsMatchesAsciiLower) {
  const std::string plain = "panzeriv_coaxbullet";
  const base::AsciiLowered same(plain);
  EXPECT_EQ(same.view().data(), plain.data()) << "no copy without a capital";
  for (const std::string& text : {std::string("PanzerIV_CoaxBullet"), std::string("ÉA"), std::string(128, 'Q'),
                                 std::string(129, 'Q') + "x", std::string()}) {
    const base::AsciiLowered lowered(text);
    EXPECT_EQ(lowered.view(), base::ascii_lower(text)) << text.size();
  }
}

}  // namespace
