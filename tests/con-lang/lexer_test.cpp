// The lexer's rules: line breaks and line numbers, remark lines and blocks, words with double quotes, and which
// characters are blanks.
#include "con-lang/lexer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using con::Statement;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Copies the views into strings because a vector of views has no equality with the vector of
// strings that each case lists.
std::vector<std::string> strings(const std::vector<std::string_view>& views) {
  return std::vector<std::string>(views.begin(), views.end());
}

// A carriage return directly followed by a line feed is one break, while the reverse order is two:
// "a\n\rb" gives a, an empty line and b. A break ends a line and opens no further one, so "a\n" is
// one line, "\n" is one empty line and the empty text has none.
TEST(SplitLines, BreaksAtLineFeedCarriageReturnAndTheirPair) {
  struct Case {
    std::string_view text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\rc\n", {"a", "b", "c"}},
      {"", {}},
      {"\n", {""}},
      {"a\n", {"a"}},
      {"a", {"a"}},
      {"a\r", {"a"}},
      {"\n\nx", {"", "", "x"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\n\r\n", {"a", ""}},
      {"\r\r", {"", ""}},
      {"x\r\n\r\ny", {"x", "", "y"}},
  };
  for (const auto& c : cases) {
    // PrintToString shows line breaks and control characters as escapes, so a failing case can be
    // told from its neighbours.
    EXPECT_EQ(strings(con::split_lines(c.text)), c.lines) << testing::PrintToString(std::string(c.text));
  }
}

// A double quote opens a stretch only where a word begins, so a"b stays one word. The closing
// quote ends the word even without a blank: "a"b gives a and b. An unclosed quote takes the rest
// of the line, and a lone quote gives an empty word.
TEST(TokenizeLine, SplitsAtBlanksAndTakesQuotedStretchesWhole) {
  struct Case {
    std::string_view line;
    std::vector<std::string> words;
  } cases[] = {
      {"ObjectTemplate.create \t SimpleObject\t\t \"my name\"", {"ObjectTemplate.create", "SimpleObject", "my name"}},
      {"x \"\"", {"x", ""}},
      {"x \"abc", {"x", "abc"}},
      {"x \"a\"b", {"x", "a", "b"}},
      {"x a\"b", {"x", "a\"b"}},
      {"x \"a b\"\"c d\"", {"x", "a b", "c d"}},
      {"x \"\t\"", {"x", "\t"}},
      {"a\vb\fc", {"a", "b", "c"}},
      {"a\xC2\xA0"
       "b \xC2\x85",
       {"a\xC2\xA0"
        "b",
        "\xC2\x85"}},  // no-break space and next-line are no blanks
      {"", {}},
      {"   ", {}},
      {"\"", {""}},
      {"a \"", {"a", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(con::tokenize_line(c.line), c.words) << testing::PrintToString(std::string(c.line));
  }
}

TEST(Lex, NumbersEveryLineAndKeepsWordsAsWritten) {
  EXPECT_THAT(con::lex("a\r\nb\rc\n"),
              ElementsAre(Statement{"a", {}, 1}, Statement{"b", {}, 2}, Statement{"c", {}, 3}));
  EXPECT_THAT(con::lex("\n\nx"), ElementsAre(Statement{"x", {}, 3}));
  EXPECT_THAT(con::lex(" \t\n\v\f\nGame.SetFoo  1 \"two words\"\n"),
              ElementsAre(Statement{"Game.SetFoo", {"1", "two words"}, 3}));
  EXPECT_THAT(con::lex("\"quoted first\" x"), ElementsAre(Statement{"quoted first", {"x"}, 1}));
  EXPECT_THAT(con::lex(""), IsEmpty());
  EXPECT_THAT(con::lex("\n\n\r\n"), IsEmpty());
  EXPECT_THAT(con::lex("last line without a break"),
              ElementsAre(Statement{"last", {"line", "without", "a", "break"}, 1}));
}

// The word rem in any letter case makes a remark unless a letter, digit, dot or underscore
// follows: "rem:note" is dropped, "rem2" is a statement. Block words match as mere beginnings, so
// beginremark opens a block and endremark closes it. Blocks do not nest: the first endrem closes,
// and a second one is an ordinary statement. An unclosed block runs to the end of the text.
TEST(Lex, DropsRemarkLinesAndRemarkBlocks) {
  struct Case {
    std::string_view text;
    std::vector<Statement> statements;
  } cases[] = {
      {"Rem comment\nREM\nrem:note\nrem\tx\nrem\xC3\xA9t\na", {{"a", {}, 6}}},
      {"remark 1\nrem.x 1\nrem_x\nrem2",
       {{"remark", {"1"}, 1}, {"rem.x", {"1"}, 2}, {"rem_x", {}, 3}, {"rem2", {}, 4}}},
      {"BeginRem\nx.y 1\n\nENDREM trailing text\nz", {{"z", {}, 5}}},
      {"beginremark\nx\nendremark\ny", {{"y", {}, 4}}},
      {"endrem", {{"endrem", {}, 1}}},
      {"a\nbeginrem\nnever closed\nb", {{"a", {}, 1}}},
      {"  \trem indented\n\tbeginrem\n  endrem\nx", {{"x", {}, 4}}},
      {"a.b rem not a remark", {{"a.b", {"rem", "not", "a", "remark"}, 1}}},
      {"beginrem\nrem\nbeginrem\nendrem\nendrem", {{"endrem", {}, 5}}},
      {"\"rem\" quoted", {{"rem", {"quoted"}, 1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(con::lex(c.text), c.statements) << testing::PrintToString(std::string(c.text));
  }
}

TEST(Lex, TrimsOnlyBlankCharacters) {
  // Vertical tab and form feed at the ends are trimmed; a no-break space (U+00A0) or next-line (U+0085) stays.
  EXPECT_THAT(con::lex("\v\fa\v\f"), ElementsAre(Statement{"a", {}, 1}));
  // The literal is split after \xA0 because a hex escape takes all hex digits that follow, and the
  // letter a is one.
  EXPECT_THAT(con::lex("\xC2\xA0"
                       "a b\xC2\x85"),
              ElementsAre(Statement{"\xC2\xA0"
                                    "a",
                                    {"b\xC2\x85"},
                                    1}));
  EXPECT_THAT(con::lex("\xC2\xA0"), ElementsAre(Statement{"\xC2\xA0", {}, 1}));
}

TEST(Lexer, WalksTheSameStatementsAsLex) {
  const std::string_view text = "a 1\r\nrem x\n\nbeginrem\nq\nendrem\n\"b c\" d \"e\"f\rg";
  con::Lexer lexer(text);
  std::vector<Statement> walked;
  Statement statement;
  while (lexer.next(statement)) walked.push_back(statement);
  EXPECT_EQ(walked, con::lex(text));
  // Asking again after the end must keep answering false.
  EXPECT_FALSE(lexer.next(statement));
}

}  // namespace
