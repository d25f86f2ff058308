// The report's text helpers: widths in characters, control characters from mod files replaced, mod chains and
// path equality of the content manager.
#include "content/report_text.h"

#include <gtest/gtest.h>

#include "content/output.h"
#include "content/path_compare.h"

namespace content {
namespace {

TEST(ReportText, PaddingCountsCharacters) {
  EXPECT_EQ(pad_right("bf1942", 8), "bf1942  ");
  EXPECT_EQ(pad_right("\xC3\x84rger", 7), "\xC3\x84rger  ");                   // 5 characters, 6 bytes
  // Width is the number of characters, not of screen columns: two characters padded to 4 get two
  // spaces, however wide a terminal draws them.
  EXPECT_EQ(pad_right("\xE6\x88\xA6\xE5\x9C\xB0", 4), "\xE6\x88\xA6\xE5\x9C\xB0  ");  // two CJK characters
  EXPECT_EQ(pad_right("a \xE2\x86\x92 b", 6), "a \xE2\x86\x92 b ");
  // A text longer than the width is returned whole, never cut.
  EXPECT_EQ(pad_right("longer than this", 4), "longer than this");
  // Bytes that are not valid UTF-8 count as one character each.
  EXPECT_EQ(char_count("\xFF\xFE"), 2u);
}

TEST(ReportText, ControlCharactersReplaced) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // Literals are split after some escapes because a hex escape takes every hex digit that follows,
  // such as the "31" of "31m". Each control character gives one replacement: CR LF gives two, the
  // two-byte C2 9B gives one. The explicit length 5 keeps the text after the NUL.
  const Case cases[] = {
      {"1.61", "1.61"},
      {"\x1B[2J1.0", "\xEF\xBF\xBD[2J1.0"},
      {"a\r\nb\tc", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c"},
      {"x\x7Fy", "x\xEF\xBF\xBDy"},
      {"C1 \xC2\x9B" "31m", "C1 \xEF\xBF\xBD" "31m"},
      {"\xC3\x84rger \xE2\x86\x92", "\xC3\x84rger \xE2\x86\x92"},
      {std::string_view("nul\0!", 5), "nul\xEF\xBF\xBD!"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.in;
}

TEST(ReportText, ChainOfLastNames) {
  EXPECT_EQ(chain_text({"Mods/DC_Final/", "mods\\DesertCombat", "Mods/bf1942/"}),
            "DC_Final \xE2\x86\x92 DesertCombat \xE2\x86\x92 bf1942");
  // "//" has no last name and leaves an empty place in the chain, so the text starts with the
  // space before the first arrow.
  EXPECT_EQ(chain_text({"//", "bf1942", "\\Mods\\XPack1\\\\"}), " \xE2\x86\x92 bf1942 \xE2\x86\x92 XPack1");
  EXPECT_EQ(chain_text({}), "");
}

TEST(PathCompare, SameFolderAndLiesIn) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool same;
    bool a_in_b;
  };
  // A folder lies in itself, so equal paths give true twice, and nothing lies in an empty path.
  // Drive letters match in either case, while "/a/B" and "/a/b" stay different. A "." inside a
  // path is ignored, but a leading one keeps "./a" apart from "a".
  const Case cases[] = {
      {"C:\\Content\\HD", "c:/Content/HD/", true, true},
      {"C:\\Content\\HD", "C:\\Content", false, true},
      {"C:\\ContentX", "C:\\Content", false, false},
      {"/a//b/./c", "/a/b/c", true, true},
      {"/a/B", "/a/b", false, false},
      {"./a", "a", false, false},
      {"a/./b", "a/b", true, true},
      {"/a", "a", false, false},
      {"/a/b", "", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(lies_in(c.a, c.b), c.a_in_b) << c.a << " | " << c.b;
  }
  // The components alone do not show the leading "."; the comparisons above still tell "./a" from
  // "a".
  EXPECT_EQ(path_components("./a", false), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace content
