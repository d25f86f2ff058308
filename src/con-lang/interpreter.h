// The interpreter of .con scripts, generic over its command handler: it reads scripts through a SourceLoader,
// keeps if blocks, variables and constants, runs and includes further scripts and hands every object.method
// statement to the handler. Problems become diagnostics; a run never stops early.
// Instantiate it once per handler, in the handler's module:
//   header: extern template class con::Interpreter<MyHandler>;
//   source: template class con::Interpreter<MyHandler>;
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/unicode.h"
#include "con-lang/command.h"
#include "con-lang/interpreter_core.h"
#include "con-lang/lexer.h"
#include "con-lang/source_loader.h"

namespace con {

template <CommandHandler H>
class Interpreter;

// Runs one loaded script: `file` is its normalised path, `bytes` what the loader gave (read as Latin-1), `args`
// its arguments, `new_scope` true for a run and false for an include. Nothing happens beyond a diagnostic when
// MAX_RUN_DEPTH scripts are already running. run_file and the run and include statements come through here.
template <CommandHandler H>
void execute(Interpreter<H>& interpreter, std::string_view file, std::span<const uint8_t> bytes,
             std::vector<std::string> args, bool new_scope);

template <CommandHandler H>
class Interpreter : public InterpreterCore {
 public:
  // The loader is borrowed for the interpreter's whole life.
  Interpreter(H handler, SourceLoader& loader, Limits limits = {})
      : InterpreterCore(loader, limits), handler_(std::move(handler)) {}

  // Starts a series: runs the script at `path` (normalised first) with `args` as v_arg1, v_arg2 … in a new
  // scope. False, with the diagnostic "entry point not found", when the loader has no such script. Constants,
  // the handler's state and the budget carry over from one series to the next; once the budget is spent, a
  // script that is there is refused with the diagnostic that names the budget (and true is the answer).
  bool run_file(std::string_view path, std::vector<std::string> args = {}) {
    return run_series(start_series(path, std::move(args), Missing::Reported));
  }

  // The same for a script that may be missing: then nothing runs and nothing is reported. The script is read
  // once, not once to see that it is there and again to run it.
  bool run_file_if_present(std::string_view path, std::vector<std::string> args = {}) {
    return run_series(start_series(path, std::move(args), Missing::Expected));
  }

  // The handler's state, to read during the runs or to take (std::move) afterwards.
  H& handler() { return handler_; }
  const H& handler() const { return handler_; }

 private:
  friend void execute<H>(Interpreter<H>&, std::string_view, std::span<const uint8_t>, std::vector<std::string>, bool);

  bool run_series(SeriesStart start) {
    if (start.entry) execute(*this, start.entry->file, start.entry->bytes, std::move(start.entry->args), true);
    return start.found;
  }

  H handler_;
};

template <CommandHandler H>
void execute(Interpreter<H>& interpreter, std::string_view file, std::span<const uint8_t> bytes,
             std::vector<std::string> args, bool new_scope) {
  // Named through Interpreter<H>, whose friend this is, for access to the core's protected steps.
  using Self = Interpreter<H>;
  std::optional<typename Self::Binding> binding = interpreter.enter(file, std::move(args), new_scope);
  if (!binding) return;
  const std::string text = base::latin1_to_utf8(bytes);
  typename Self::FileRun run = Self::open_file(file);
  Lexer lexer(text);
  Statement statement;
  // A spent budget stops this script and every script around it.
  while (!interpreter.spent() && lexer.next(statement)) {
    typename Self::Step step = interpreter.step(run, statement);
    if (auto* pending = std::get_if<typename Self::PendingCommand>(&step)) {
      HandlerResult result = interpreter.handler_.handle(std::move(pending->command));
      interpreter.finish_command(run, statement, std::move(pending->capture), std::move(result));
    } else if (auto* entry = std::get_if<typename Self::Entry>(&step)) {
      execute(interpreter, entry->file, entry->bytes, std::move(entry->args), entry->new_scope);
    }
  }
  interpreter.leave(run, std::move(*binding));
}

}  // namespace con
