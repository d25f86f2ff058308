// Problems of scripts. No problem stops a run: each becomes one Diagnostic, appended in the order met, and the
// interpreter's owner takes the list afterwards. Nothing is printed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace con {

enum class DiagnosticKind : uint8_t {
  NotFound = 0,        // a script to run or include was not found
  Malformed = 1,       // a statement that is neither a keyword nor echo nor object.method
  UnknownCommand = 2,  // the handler does not know the command's object word
  CommandFailed = 3,   // the handler refused the command
  Unbalanced = 4,      // else, elseif, endif or endrem without its opening, or ifs left open
  BadCondition = 5,    // a condition or const that cannot be evaluated, or an undeclared variable in an if
  Unsupported = 6,     // while, endwhile, return
  TooDeep = 7,         // too many scripts inside one another, or a script refused by the spent load budget
};

std::string_view name(DiagnosticKind kind);

struct Diagnostic {
  std::string file{};     // normalised path of the script the problem belongs to
  std::string message{};  // the display text
  uint64_t line = 0;      // 1-based line of the statement, or 0 when it concerns the whole file
  DiagnosticKind kind = DiagnosticKind::NotFound;

  bool operator==(const Diagnostic&) const = default;
};

}  // namespace con
