// The part of the script interpreter that does not depend on the command handler: scopes, constants, the if
// blocks of a running file, the keywords, conditions, variable expansion, the run/include search and the limits.
// con::Interpreter (interpreter.h) adds the handler. Between series (outside run_file) the depth is 0 and no
// scope is open; each run pushes one scope and pops it when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "con-lang/command.h"
#include "con-lang/diagnostic.h"
#include "con-lang/lexer.h"
#include "con-lang/source_loader.h"

namespace con {

// Scripts running inside one another; the next one is refused with "run depth 64".
inline constexpr uint32_t MAX_RUN_DEPTH = 64;
// Script bytes that one series (a run_file and everything it runs and includes) may load. The depth limit alone
// does not bound the work: a script that runs itself twice would make 2^64 runs.
inline constexpr uint64_t MAX_SERIES_BYTES = uint64_t{64} << 20;
// Memory the diagnostics of one interpreter may take (texts plus each record's own size); the diagnostics
// beyond it are only counted (dropped_diagnostics).
inline constexpr uint64_t MAX_DIAGNOSTIC_BYTES = uint64_t{64} << 20;

// The bounds of one interpreter. The defaults serve the game's scripts; tests and the fuzz target pass smaller ones.
struct Limits {
  uint64_t series_bytes = MAX_SERIES_BYTES;          // bytes loaded per series, runs and includes together
  uint64_t diagnostic_bytes = MAX_DIAGNOSTIC_BYTES;  // memory of the kept diagnostics
};

// Variables of one run, or the constants: names ASCII-lowercased, values as given.
using Scope = std::map<std::string, std::string, std::less<>>;

// One open if block of the running file.
struct BlockFrame {
  bool taken = false;         // a branch of this if/elseif/else chain has been chosen
  bool active = false;        // the statements of the current branch run
  bool outer_active = false;  // the code around the block runs
};

class InterpreterCore {
 public:
  InterpreterCore(const InterpreterCore&) = delete;
  InterpreterCore& operator=(const InterpreterCore&) = delete;

  // True when the loader has a script at the normalised `path`. Uses none of the series budget.
  bool exists(std::string_view path);

  // Appends one diagnostic (or counts it as dropped once MAX_DIAGNOSTIC_BYTES are held).
  void report(DiagnosticKind kind, std::string_view file, uint64_t line, std::string message);

  // The value of a variable in the innermost scope, else of a constant; outer scopes are not searched.
  // The view is valid until the next change of variables.
  std::optional<std::string_view> lookup_var(std::string_view name) const;

  // Each word longer than two bytes that begins with "v_" or "c_" (either case) and names a variable or constant
  // becomes its value; other words stay. Values are not expanded again.
  std::vector<std::string> expand(std::vector<std::string> words) const;

  // The condition of an if or elseif: a, op, b after expansion, compared as numbers when both read as numbers,
  // else (== and != only) as texts without regard to ASCII case. Problems are reported at `file`:`line`.
  bool eval_condition(std::vector<std::string> words, std::string_view file, uint64_t line);

  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
  std::vector<Diagnostic> take_diagnostics();
  uint64_t dropped_diagnostics() const { return dropped_diagnostics_; }
  uint32_t depth() const { return depth_; }

 protected:
  InterpreterCore(SourceLoader& loader, Limits limits);
  ~InterpreterCore() = default;

  // A script to enter: its normalised path and bytes, its arguments, and run (new scope) or include.
  struct Entry {
    std::string file{};
    std::vector<uint8_t> bytes{};
    std::vector<std::string> args{};
    bool new_scope = true;
  };
  // A command ready for the handler, and the variable that captures its value.
  struct PendingCommand {
    Command command{};
    std::optional<std::string> capture{};
  };
  // What one statement asks of the handler-aware loop: nothing more, a command, or a script to enter.
  using Step = std::variant<std::monostate, PendingCommand, Entry>;

  // One running file: its path, its folder (where run and include look first) and its if blocks.
  struct FileRun {
    std::string_view file{};
    std::string_view folder{};
    std::vector<BlockFrame> blocks{};
  };

  // What entering a script bound, undone when it ends: a run's scope, or the v_arg values an include replaced.
  struct Binding {
    bool new_scope = true;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved{};
  };

  struct SeriesStart {
    bool found = false;            // the loader has the entry point
    std::optional<Entry> entry{};  // what to run (none when not found or over the budget)
  };

  // Whether a missing entry point is a problem ("entry point not found") or an expected absence.
  enum class Missing : uint8_t { Reported, Expected };

  SeriesStart start_series(std::string_view path, std::vector<std::string> args, Missing missing);
  std::optional<Binding> enter(std::string_view file, std::vector<std::string> args, bool new_scope);
  static FileRun open_file(std::string_view file);
  // Handles one statement of `run`; the statement is used up (its arguments may be moved away).
  Step step(FileRun& run, Statement& statement);
  void finish_command(const FileRun& run, const Statement& statement, std::optional<std::string> capture,
                      HandlerResult result);
  void leave(const FileRun& run, Binding binding);

 private:
  void if_statement(FileRun& run, Statement& statement, bool running);
  Step run_or_include(const FileRun& run, Statement& statement, bool is_run);
  std::optional<Entry> entry_at(const FileRun& run, const Statement& statement, std::vector<std::string> args,
                                bool is_run);
  // Takes `bytes` off the series budget; false (and the budget spent) when they do not fit.
  bool charge(uint64_t bytes);
  std::string budget_message() const;

  SourceLoader& loader_;
  Limits limits_;
  std::vector<Diagnostic> diagnostics_;
  uint64_t diagnostic_bytes_ = 0;
  uint64_t dropped_diagnostics_ = 0;
  std::vector<Scope> run_stack_;  // one scope per run under way, innermost last
  Scope globals_;                 // the constants
  uint32_t depth_ = 0;            // scripts running inside one another
  uint64_t budget_left_ = 0;      // bytes the current series may still load
};

}  // namespace con
