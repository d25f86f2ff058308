// Printing: control characters and broken UTF-8 from outside never reach the terminal as they are.
#include "content/output.h"

#include <gtest/gtest.h>

namespace {

TEST(Output, ControlCharactersAreReplaced) {
  const std::string R = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain text, é and → stay", "plain text, \xC3\xA9 and \xE2\x86\x92 stay"},
      {"\x1b[2J", R + "[2J"},
      {"a\tb\nc\rd", "a" + R + "b" + R + "c" + R + "d"},
      {std::string("nul\0x", 5), "nul" + R + "x"},
      {"del\x7f", "del" + R},
      {"c1 \xC2\x9B" "31m \xC2\x80 \xC2\x9F \xC2\xA0", "c1 " + R + "31m " + R + " " + R + " \xC2\xA0"},
      {"broken \xFF\xC3", "broken " + R + R},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(content::printable(in), out) << in;
}

}  // namespace
