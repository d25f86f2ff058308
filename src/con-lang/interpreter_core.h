// The part of the script interpreter that does not depend on the command handler: scopes, constants, the if
// blocks of a running file, the keywords, conditions, variable expansion, the run/include search and the limits.
// con::Interpreter (interpreter.h) adds the handler. Between series (outside run_file) the depth is 0 and no
// scope is open; each run pushes one scope and pops it when it ends. One budget covers every series of an
// interpreter: once it is spent, the running scripts stop and every later script is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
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
// The work all the scripts of one interpreter may do: one level load (start-up, level and object scripts
// together) or one mod's init chain. It is charged in bytes: the bytes of every script entered, the paths asked
// for, the text that variables and constants expand to, the arguments bound for a script and every command
// handed on. The depth limit alone does not bound the work: a script that runs itself twice would make 2^64
// runs, and a constant named many times in a line multiplies its text. The largest real level's scripts are a
// few MB; this leaves two orders of magnitude of room.
inline constexpr uint64_t MAX_LOAD_BUDGET_BYTES = uint64_t{256} << 20;
// What entering a script costs besides its bytes: its scope, its lexing and the search that found it are work
// whatever its length, so a tiny script that runs itself is charged like a page of text per run.
inline constexpr uint64_t SCRIPT_ENTRY_COST_BYTES = 4096;
// What a command handed on costs besides its arguments' bytes: the record it may make (an object placed, a
// property or setting stored).
inline constexpr uint64_t COMMAND_COST_BYTES = 128;
// What each argument bound for a script or handed on with a command costs besides its bytes.
inline constexpr uint64_t ARGUMENT_COST_BYTES = 32;
// Memory the diagnostics of one interpreter may take (texts plus each record's own size); the diagnostics
// beyond it are only counted (dropped_diagnostics).
inline constexpr uint64_t MAX_DIAGNOSTIC_BYTES = uint64_t{64} << 20;

// The bounds of one interpreter. The defaults serve the game's scripts; tests and the fuzz target pass smaller ones.
struct Limits {
  uint64_t budget_bytes = MAX_LOAD_BUDGET_BYTES;     // the work of every series together (see above)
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

  // True when the loader has a script at the normalised `path`. Uses none of the budget.
  bool exists(std::string_view path);

  // Appends one diagnostic (or counts it as dropped once MAX_DIAGNOSTIC_BYTES are held).
  void report(DiagnosticKind kind, std::string_view file, uint64_t line, std::string message);

  // The value of a variable in the innermost scope, else of a constant; outer scopes are not searched.
  // The view is valid until the next change of variables.
  std::optional<std::string_view> lookup_var(std::string_view name) const;

  // Each word longer than two bytes that begins with "v_" or "c_" (either case) and names a variable or constant
  // becomes its value; other words stay. Values are not expanded again. The values' bytes are charged to the
  // budget; when they do not fit, the budget is spent (reported at `file`:`line`) and the words stay as they are.
  std::vector<std::string> expand(std::vector<std::string> words, std::string_view file, uint64_t line);

  // The condition of an if or elseif: a, op, b after expansion, compared as numbers when both read as numbers,
  // else (== and != only) as texts without regard to ASCII case. Problems are reported at `file`:`line`.
  bool eval_condition(std::vector<std::string> words, std::string_view file, uint64_t line);

  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
  std::vector<Diagnostic> take_diagnostics();
  uint64_t dropped_diagnostics() const { return dropped_diagnostics_; }
  uint32_t depth() const { return depth_; }
  // True once the budget is spent: nothing more runs.
  bool spent() const { return spent_; }
  uint64_t budget_left() const { return budget_left_; }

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
  // Takes `bytes` off the budget; false when they do not fit, and then the budget is spent and the first such
  // failure is reported at `file`:`line`.
  bool charge(uint64_t bytes, std::string_view file, uint64_t line);
  std::string budget_message() const;
  // What binding `args` for a script costs: their bytes and a string's own room for each.
  static uint64_t arguments_cost(std::span<const std::string> args);

  SourceLoader& loader_;
  Limits limits_;
  std::vector<Diagnostic> diagnostics_;
  uint64_t diagnostic_bytes_ = 0;
  uint64_t dropped_diagnostics_ = 0;
  std::vector<Scope> run_stack_;  // one scope per run under way, innermost last
  Scope globals_;                 // the constants
  uint32_t depth_ = 0;            // scripts running inside one another
  uint64_t budget_left_ = 0;      // what the budget still allows
  bool spent_ = false;            // the budget ran out: the running scripts stop, later ones are refused
};

}  // namespace con
