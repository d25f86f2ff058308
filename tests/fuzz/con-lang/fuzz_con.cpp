// Runs arbitrary bytes as scripts. The input is cut at each "%%\n" into up to four scripts at fixed paths, so
// that run and include find one another (and themselves) and recurse. Every input must end without a crash, a
// hang or unbounded memory, leave no script running, and lex into numbered statements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "con-lang/lexer.h"
#include "script_fixtures.h"

namespace {

constexpr std::string_view PATHS[] = {"main.con", "lib/sub.con", "lib/part.inc", "a/b/deep.con"};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  con_test::MemorySource source;
  std::string_view rest = input;
  for (std::string_view path : PATHS) {
    size_t cut = rest.find("%%\n");
    source.add(std::string(path), rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 3);
  }

  // The default budget, as a level load has it: it must bound every input's time and memory.
  con::Interpreter<con_test::RecordingHandler> interpreter(
      con_test::RecordingHandler{.values = {{"get", "5"}, {"path", "lib/sub"}}}, source);
  check(interpreter.run_file("main.con", {"host"}));
  check(interpreter.depth() == 0);
  interpreter.run_file("A\\B\\Deep.con");
  check(interpreter.depth() == 0);
  for (const con::Diagnostic& diagnostic : interpreter.diagnostics()) {
    check(diagnostic.kind <= con::DiagnosticKind::TooDeep);
  }

  uint64_t last = 0;
  for (const con::Statement& statement : con::lex(input)) {
    check(statement.line > last);
    last = statement.line;
  }
  check(last <= con::split_lines(input).size());
  return 0;
}
