// The lexer of .con scripts: a text becomes the list of its statements, one per line that holds something besides
// blanks and remarks. It knows no keywords but the remark forms and never fails; every text gives a list.
// Statements come out in line order with 1-based line numbers that count every line, empty and remark lines too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace con {

struct Statement {
  std::string word{};               // the line's first word as written (a quoted first word without its quotes)
  std::vector<std::string> args{};  // the further words in order, as written
  uint64_t line = 0;                // 1-based line number in its file

  bool operator==(const Statement&) const = default;
};

// Tab, vertical tab, form feed and space; nothing else (no-break space and next-line are ordinary characters).
constexpr bool is_blank(char c) { return c == '\t' || c == '\v' || c == '\f' || c == ' '; }

// The lines of a text without their breaks. A line ends at "\n", "\r\n" or a lone "\r". Text after the last break
// is a line only when it is not empty, so an empty text has no lines and a final break adds no empty line.
// The views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text);

// The words of one line: runs of non-blank characters, or a double-quoted stretch (which may be empty and hold
// blanks; an unterminated quote runs to the end of the line). A quote inside an unquoted word is ordinary.
std::vector<std::string> tokenize_line(std::string_view line);

// Walks the statements of a text one at a time, without holding more than the current one. `lex` is this walk
// collected into a list; the interpreter walks scripts with it directly.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : rest_(text) {}

  // Fills `out` with the next statement (its buffers are reused) and answers true, or answers false at the end.
  bool next(Statement& out);

 private:
  std::string_view rest_;  // the text not yet split into lines
  uint64_t line_ = 0;      // lines consumed so far
  bool in_remark_block_ = false;
};

std::vector<Statement> lex(std::string_view text);

}  // namespace con
