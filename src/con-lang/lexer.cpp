// The lexer: line splitting, the remark forms (rem, beginrem ... endrem) and word splitting with double quotes.
// The text is scanned once; no lowercase copy of a line is made, the remark tests compare in place.
#include "con-lang/lexer.h"

#include "base/unicode.h"

namespace con {
namespace {

// Takes the next line off the front of `rest`; false when no line is left.
bool next_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  size_t i = 0;
  while (i < rest.size() && rest[i] != '\n' && rest[i] != '\r') ++i;
  line = rest.substr(0, i);
  if (i == rest.size()) {
    rest = {};
  } else if (rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n') {
    rest.remove_prefix(i + 2);
  } else {
    rest.remove_prefix(i + 1);
  }
  return true;
}

std::string_view trim_blanks(std::string_view line) {
  size_t begin = 0;
  size_t end = line.size();
  while (begin < end && is_blank(line[begin])) ++begin;
  while (end > begin && is_blank(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

// "rem" alone, or followed by anything but an ASCII letter or digit, "_" or ".", begins a remark line: "rem:x" and
// "rem x" are remarks, "remark" and "rem.x" are words. A non-ASCII fourth character is never a letter here.
bool is_remark_line(std::string_view trimmed) {
  if (!base::ascii_istarts_with(trimmed, "rem")) return false;
  if (trimmed.size() == 3) return true;
  unsigned char c = static_cast<unsigned char>(trimmed[3]);
  bool word_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  return !word_char;
}

// Calls `emit` with each word of the line in order.
template <class Emit>
void for_each_word(std::string_view line, Emit&& emit) {
  size_t i = 0;
  const size_t n = line.size();
  while (true) {
    while (i < n && is_blank(line[i])) ++i;
    if (i == n) return;
    if (line[i] == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        emit(line.substr(i + 1));
        return;
      }
      emit(line.substr(i + 1, close - i - 1));
      i = close + 1;  // the next word may start right here, without a blank
    } else {
      size_t begin = i;
      while (i < n && !is_blank(line[i])) ++i;
      emit(line.substr(begin, i - begin));
    }
  }
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::string_view line;
  while (next_line(text, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> tokenize_line(std::string_view line) {
  std::vector<std::string> words;
  for_each_word(line, [&](std::string_view word) { words.emplace_back(word); });
  return words;
}

bool Lexer::next(Statement& out) {
  std::string_view raw;
  while (next_line(rest_, raw)) {
    ++line_;
    std::string_view trimmed = trim_blanks(raw);
    if (trimmed.empty()) continue;
    if (in_remark_block_) {
      if (base::ascii_istarts_with(trimmed, "endrem")) in_remark_block_ = false;
      continue;
    }
    if (base::ascii_istarts_with(trimmed, "beginrem")) {
      in_remark_block_ = true;
      continue;
    }
    if (is_remark_line(trimmed)) continue;

    out.args.clear();
    out.line = line_;
    bool first = true;
    for_each_word(trimmed, [&](std::string_view word) {
      if (first) {
        out.word.assign(word);
        first = false;
      } else {
        out.args.emplace_back(word);
      }
    });
    return true;  // a trimmed line that is not empty starts with a non-blank, so it gave a first word
  }
  return false;
}

std::vector<Statement> lex(std::string_view text) {
  std::vector<Statement> statements;
  Lexer lexer(text);
  Statement statement;
  while (lexer.next(statement)) statements.push_back(std::move(statement));
  return statements;
}

}  // namespace con
