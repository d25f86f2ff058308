// Text rules of the interpreter that need no state: keywords, the object.method split, the escaped form of a
// word, joining words for messages and the places where run and include look for a script.
// Every function here is pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace con::internal {

// The words that the interpreter treats itself, compared without regard to ASCII case. Echo is no keyword but
// the one command that needs no dot.
enum class Keyword : uint8_t {
  None,
  If,
  ElseIf,
  Else,
  EndIf,
  Rem,
  BeginRem,
  EndRem,
  While,
  EndWhile,
  Return,
  Var,
  Const,
  Run,
  Include,
  Echo,
};

Keyword keyword_of(std::string_view word);
// The keyword in lower case, as the diagnostics name it.
std::string_view name(Keyword keyword);

// True when the word holds a character U+0000 to U+001F or U+007F to U+009F.
bool has_control_char(std::string_view word);

// The word with backslash, quotes, tab, line feed, carriage return and NUL escaped, and every other control
// character, the no-break space and the soft hyphen written as \u{hex}.
std::string escape_word(std::string_view word);

// The words joined by single blanks.
std::string join_words(std::span<const std::string> words);

struct CommandWord {
  std::string object;  // lowercased, empty for echo
  std::string method;  // lowercased
};

// object.method split at the first dot, which must be neither the first nor the last character; echo alone
// gives the empty object. None for any other word.
std::optional<CommandWord> split_command_word(std::string_view word, Keyword keyword);

// The folder of a normalised script path: everything before the last "/", or empty.
std::string_view folder_of(std::string_view file);

// The candidate names of a run or include target: "{target}.con" then "{target}", or the target alone when it
// ends in ".con" or ".inc" (either case). Backslashes in the target become "/".
std::vector<std::string> candidate_names(std::string_view target);

// Calls `visit` with each path a run or include target is looked for at, in order and not yet normalised: under
// the running script's folder, then under each enclosing folder, nearest first, then at the top; within a folder
// the candidates in order. Stops early when `visit` answers false. The paths are made one at a time, so a deep
// folder costs no memory beyond one path.
template <class Visit>
void for_each_search_path(std::string_view folder, std::string_view target, Visit&& visit) {
  const std::vector<std::string> candidates = candidate_names(target);
  std::string path;
  std::string_view current = folder;
  while (true) {
    for (const std::string& candidate : candidates) {
      path.assign(current);
      if (!current.empty()) path.push_back('/');
      path += candidate;
      if (!visit(std::string_view(path))) return;
    }
    if (current.empty()) return;
    current = folder_of(current);
  }
}

}  // namespace con::internal
