// The handler-independent steps of the interpreter: entering and leaving scripts with their argument bindings,
// the keywords and if blocks, conditions and expansion, the run/include search and the load budget.
// Every problem becomes a diagnostic; nothing here stops a run.
#include "con-lang/interpreter_core.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/numbers.h"
#include "base/unicode.h"
#include "con-lang/interpreter_internal.h"
#include "vfs/paths.h"

namespace con {

using internal::Keyword;

namespace {

std::string arg_name(size_t index) { return fmt::format("v_arg{}", index); }

bool starts_with_variable_prefix(std::string_view word) {
  return word.size() > 2 && (word[0] == 'v' || word[0] == 'V' || word[0] == 'c' || word[0] == 'C') && word[1] == '_';
}

// An if argument that names a variable ("v_" but not "v_arg") must have been declared.
bool must_be_declared(std::string_view word) {
  return word.size() >= 3 && base::ascii_istarts_with(word, "v_") && !base::ascii_istarts_with(word, "v_arg");
}

}  // namespace

InterpreterCore::InterpreterCore(SourceLoader& loader, Limits limits)
    : loader_(loader), limits_(limits), budget_left_(limits.budget_bytes) {}

bool InterpreterCore::exists(std::string_view path) { return loader_.load(vfs::normalize_path(path)).has_value(); }

void InterpreterCore::report(DiagnosticKind kind, std::string_view file, uint64_t line, std::string message) {
  uint64_t cost = sizeof(Diagnostic) + file.size() + message.size();
  if (cost > limits_.diagnostic_bytes - diagnostic_bytes_) {
    ++dropped_diagnostics_;
    return;
  }
  diagnostic_bytes_ += cost;
  diagnostics_.push_back(
      Diagnostic{.file = std::string(file), .message = std::move(message), .line = line, .kind = kind});
}

std::vector<Diagnostic> InterpreterCore::take_diagnostics() {
  diagnostic_bytes_ = 0;
  return std::exchange(diagnostics_, {});
}

std::optional<std::string_view> InterpreterCore::lookup_var(std::string_view name) const {
  std::string key = base::ascii_lower(name);
  if (!run_stack_.empty()) {
    auto it = run_stack_.back().find(key);
    if (it != run_stack_.back().end()) return std::string_view(it->second);
  }
  auto it = globals_.find(key);
  if (it != globals_.end()) return std::string_view(it->second);
  return std::nullopt;
}

std::vector<std::string> InterpreterCore::expand(std::vector<std::string> words, std::string_view file,
                                                 uint64_t line) {
  for (std::string& word : words) {
    if (!starts_with_variable_prefix(word)) continue;
    auto value = lookup_var(word);
    if (!value) continue;
    if (!charge(value->size(), file, line)) break;
    word.assign(*value);
  }
  return words;
}

bool InterpreterCore::eval_condition(std::vector<std::string> words, std::string_view file, uint64_t line) {
  const std::vector<std::string> written = words;
  words = expand(std::move(words), file, line);
  if (spent_) return false;
  if (words.size() != 3) {
    // The expanded words name the condition, unless variables expanded to nothing: then the words as written do,
    // so the diagnostic never has an empty text.
    std::string shown = internal::join_words(words);
    if (shown.empty()) shown = internal::join_words(written);
    if (shown.empty()) shown = "no condition";
    report(DiagnosticKind::BadCondition, file, line, shown);
    return false;
  }
  const std::string& a = words[0];
  const std::string& op = words[1];
  const std::string& b = words[2];
  std::optional<double> x = base::parse_f64(a);
  std::optional<double> y = base::parse_f64(b);
  const bool numeric = x && y;
  if (op == "==") return numeric ? *x == *y : base::ascii_iequals(a, b);
  if (op == "!=") return numeric ? *x != *y : !base::ascii_iequals(a, b);
  if (numeric) {
    if (op == "<") return *x < *y;
    if (op == ">") return *x > *y;
    if (op == "<=") return *x <= *y;
    if (op == ">=") return *x >= *y;
  }
  // An ordering of texts that are not both numbers, or no operator at all.
  report(DiagnosticKind::BadCondition, file, line, internal::join_words(words));
  return false;
}

bool InterpreterCore::charge(uint64_t bytes, std::string_view file, uint64_t line) {
  if (spent_) return false;
  if (bytes > budget_left_) {
    budget_left_ = 0;
    spent_ = true;
    report(DiagnosticKind::TooDeep, file, line, budget_message());
    return false;
  }
  budget_left_ -= bytes;
  return true;
}

std::string InterpreterCore::budget_message() const { return fmt::format("load budget {} bytes", limits_.budget_bytes); }

uint64_t InterpreterCore::arguments_cost(std::span<const std::string> args) {
  uint64_t cost = 0;
  for (const std::string& arg : args) cost += ARGUMENT_COST_BYTES + arg.size();
  return cost;
}

InterpreterCore::SeriesStart InterpreterCore::start_series(std::string_view path, std::vector<std::string> args,
                                                           Missing missing) {
  std::string file = vfs::normalize_path(path);
  std::optional<std::vector<uint8_t>> bytes = loader_.load(file);
  if (!bytes) {
    if (missing == Missing::Reported) report(DiagnosticKind::NotFound, file, 0, "entry point not found");
    return {};
  }
  // A spent budget refuses every later script that is there.
  if (spent_) {
    report(DiagnosticKind::TooDeep, file, 0, budget_message());
    return {.found = true};
  }
  if (!charge(SCRIPT_ENTRY_COST_BYTES + bytes->size() + arguments_cost(args), file, 0)) return {.found = true};
  return {
      .found = true,
      .entry = Entry{.file = std::move(file), .bytes = std::move(*bytes), .args = std::move(args), .new_scope = true}};
}

std::optional<InterpreterCore::Binding> InterpreterCore::enter(std::string_view file, std::vector<std::string> args,
                                                               bool new_scope) {
  if (depth_ >= MAX_RUN_DEPTH) {
    report(DiagnosticKind::TooDeep, file, 0, fmt::format("run depth {}", MAX_RUN_DEPTH));
    return std::nullopt;
  }
  ++depth_;
  Binding binding{.new_scope = new_scope};
  if (new_scope) {
    Scope scope;
    if (args.empty() && !run_stack_.empty()) {
      // A run without arguments passes its caller's arguments on, and nothing else of the caller.
      const Scope& caller = run_stack_.back();
      uint64_t copied = 0;
      for (auto it = caller.lower_bound(std::string_view("v_arg"));
           it != caller.end() && it->first.starts_with("v_arg"); ++it) {
        copied += it->first.size() + it->second.size();
        scope.insert(*it);
      }
      // The copy is work the budget must see, or a caller with many arguments could run itself cheaply.
      if (copied > 0 && !charge(copied, file, 0)) {
        --depth_;
        return std::nullopt;
      }
    }
    for (size_t i = 0; i < args.size(); ++i) scope.insert_or_assign(arg_name(i + 1), std::move(args[i]));
    run_stack_.push_back(std::move(scope));
  } else if (!args.empty() && !run_stack_.empty()) {
    Scope& scope = run_stack_.back();
    binding.saved.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      std::string name = arg_name(i + 1);
      auto it = scope.find(name);
      std::optional<std::string> earlier;
      if (it != scope.end()) earlier = it->second;
      scope.insert_or_assign(name, std::move(args[i]));
      binding.saved.emplace_back(std::move(name), std::move(earlier));
    }
  }
  return binding;
}

InterpreterCore::FileRun InterpreterCore::open_file(std::string_view file) {
  return FileRun{.file = file, .folder = internal::folder_of(file), .blocks = {}};
}

void InterpreterCore::leave(const FileRun& run, Binding binding) {
  // A script stopped by the spent budget never reached its end, so its open blocks are no fault of its own.
  if (!run.blocks.empty() && !spent_) {
    report(DiagnosticKind::Unbalanced, run.file, 0, fmt::format("{} if left open", run.blocks.size()));
  }
  if (binding.new_scope) {
    run_stack_.pop_back();
  } else if (!binding.saved.empty()) {
    // Runs inside the include have popped their scopes again, so the includer's scope is innermost.
    Scope& scope = run_stack_.back();
    for (auto& [name, earlier] : binding.saved) {
      if (earlier) {
        scope.insert_or_assign(name, std::move(*earlier));
      } else {
        scope.erase(name);
      }
    }
  }
  --depth_;
}

void InterpreterCore::if_statement(FileRun& run, Statement& statement, bool running) {
  if (!running) {
    run.blocks.push_back(BlockFrame{});
    return;
  }
  for (const std::string& arg : statement.args) {
    if (must_be_declared(arg) && !lookup_var(arg)) {
      report(DiagnosticKind::BadCondition, run.file, statement.line, fmt::format("{} undeclared: the body runs", arg));
      run.blocks.push_back(BlockFrame{.taken = true, .active = true, .outer_active = true});
      return;
    }
  }
  bool holds = eval_condition(std::move(statement.args), run.file, statement.line);
  run.blocks.push_back(BlockFrame{.taken = holds, .active = holds, .outer_active = true});
}

InterpreterCore::Step InterpreterCore::step(FileRun& run, Statement& statement) {
  const bool running = run.blocks.empty() || run.blocks.back().active;
  const Keyword keyword = internal::keyword_of(statement.word);
  const std::string_view key = internal::name(keyword);

  // Block keywords keep the blocks balanced whether or not their code runs.
  switch (keyword) {
    case Keyword::If: if_statement(run, statement, running); return {};
    case Keyword::ElseIf: {
      if (run.blocks.empty()) {
        report(DiagnosticKind::Unbalanced, run.file, statement.line, std::string(key));
        return {};
      }
      BlockFrame& block = run.blocks.back();
      if (block.taken) {
        block.active = false;
      } else if (block.outer_active) {
        // Evaluating may report but never touches the blocks, so `block` stays valid.
        bool holds = eval_condition(std::move(statement.args), run.file, statement.line);
        block.active = holds;
        block.taken = holds;
      } else {
        block.active = false;
      }
      return {};
    }
    case Keyword::Else:
      if (run.blocks.empty()) {
        report(DiagnosticKind::Unbalanced, run.file, statement.line, std::string(key));
      } else {
        BlockFrame& block = run.blocks.back();
        block.active = block.outer_active && !block.taken;
        block.taken = true;
      }
      return {};
    case Keyword::EndIf:
      if (run.blocks.empty()) {
        report(DiagnosticKind::Unbalanced, run.file, statement.line, std::string(key));
      } else {
        run.blocks.pop_back();
      }
      return {};
    default: break;
  }
  if (!running) return {};

  switch (keyword) {
    case Keyword::Rem:
    case Keyword::BeginRem: return {};
    case Keyword::EndRem: report(DiagnosticKind::Unbalanced, run.file, statement.line, std::string(key)); return {};
    case Keyword::While:
    case Keyword::EndWhile:
    case Keyword::Return:
      // Loops and early returns are not carried out: a while body runs once as ordinary statements.
      report(DiagnosticKind::Unsupported, run.file, statement.line, std::string(key));
      return {};
    case Keyword::Var:
      if (run_stack_.empty()) return {};
      // "var v_name = value" declares the name with that value, as written (as const stores its value); real
      // level scripts give their spawn positions so. Every other form declares each argument with no value.
      if (statement.args.size() == 3 && statement.args[1] == "=") {
        run_stack_.back().insert_or_assign(base::ascii_lower(statement.args[0]), std::move(statement.args[2]));
        return {};
      }
      for (const std::string& arg : statement.args) run_stack_.back().try_emplace(base::ascii_lower(arg));
      return {};
    case Keyword::Const:
      if (statement.args.size() == 3 && statement.args[1] == "=") {
        globals_.insert_or_assign(base::ascii_lower(statement.args[0]), std::move(statement.args[2]));
      } else {
        report(DiagnosticKind::BadCondition, run.file, statement.line,
               fmt::format("const {}", internal::join_words(statement.args)));
      }
      return {};
    case Keyword::Run:
    case Keyword::Include: return run_or_include(run, statement, keyword == Keyword::Run);
    default: break;
  }

  // Any other statement is a command.
  if (internal::has_control_char(statement.word)) {
    report(DiagnosticKind::Malformed, run.file, statement.line, internal::escape_word(statement.word));
    return {};
  }
  std::optional<internal::CommandWord> split = internal::split_command_word(statement.word, keyword);
  if (!split) {
    report(DiagnosticKind::Malformed, run.file, statement.line,
           fmt::format("{} {}", statement.word, internal::join_words(statement.args)));
    return {};
  }
  std::vector<std::string>& args = statement.args;
  std::optional<std::string> capture;
  auto arrow = std::find(args.begin(), args.end(), "->");
  if (arrow != args.end()) {
    if (arrow + 1 != args.end()) capture = std::move(arrow[1]);
    args.erase(arrow, args.end());
  }
  std::vector<std::string> expanded = expand(std::move(args), run.file, statement.line);
  if (spent_ || !charge(COMMAND_COST_BYTES + arguments_cost(expanded), run.file, statement.line)) return {};
  return PendingCommand{.command = Command{.object = std::move(split->object),
                                           .method = std::move(split->method),
                                           .args = std::move(expanded),
                                           .word = statement.word,
                                           .file = run.file,
                                           .line = statement.line},
                        .capture = std::move(capture)};
}

void InterpreterCore::finish_command(const FileRun& run, const Statement& statement, std::optional<std::string> capture,
                                     HandlerResult result) {
  if (Done* done = std::get_if<Done>(&result)) {
    if (done->value && capture && !run_stack_.empty()) {
      run_stack_.back().insert_or_assign(base::ascii_lower(*capture), std::move(*done->value));
    }
  } else if (std::holds_alternative<Unknown>(result)) {
    report(DiagnosticKind::UnknownCommand, run.file, statement.line, statement.word);
  } else {
    report(DiagnosticKind::CommandFailed, run.file, statement.line,
           fmt::format("{}: {}", statement.word, std::get<Failed>(result).detail));
  }
}

InterpreterCore::Step InterpreterCore::run_or_include(const FileRun& run, Statement& statement, bool is_run) {
  const std::string_view key = is_run ? "run" : "include";
  if (statement.args.empty()) {
    report(DiagnosticKind::NotFound, run.file, statement.line, std::string(key));
    return {};
  }
  // The target is taken as written; the further arguments are expanded.
  std::vector<std::string> args(std::make_move_iterator(statement.args.begin() + 1),
                                std::make_move_iterator(statement.args.end()));
  std::vector<std::string> expanded = expand(std::move(args), run.file, statement.line);
  if (spent_) return {};
  std::optional<Entry> entry = entry_at(run, statement, std::move(expanded), is_run);
  if (!entry) return {};
  return std::move(*entry);
}

std::optional<InterpreterCore::Entry> InterpreterCore::entry_at(const FileRun& run, const Statement& statement,
                                                                std::vector<std::string> args, bool is_run) {
  const std::string& target = statement.args[0];
  std::optional<Entry> found;
  const uint64_t bound_cost = arguments_cost(args);
  internal::for_each_search_path(run.folder, target, [&](std::string_view path) {
    // Every path asked costs its length, so that a deep folder cannot make a search cheap work.
    if (!charge(path.size(), run.file, statement.line)) return false;
    std::string file = vfs::normalize_path(path);
    std::optional<std::vector<uint8_t>> bytes = loader_.load(file);
    if (!bytes) return true;
    // The script's bytes, its entry and the arguments bound for it.
    if (!charge(SCRIPT_ENTRY_COST_BYTES + bytes->size() + bound_cost, run.file, statement.line)) return false;
    found = Entry{.file = std::move(file), .bytes = std::move(*bytes), .args = std::move(args), .new_scope = is_run};
    return false;
  });
  if (spent_) return std::nullopt;
  if (!found) {
    report(DiagnosticKind::NotFound, run.file, statement.line,
           fmt::format("{} {}", is_run ? "run" : "include", target));
  }
  return found;
}

}  // namespace con
