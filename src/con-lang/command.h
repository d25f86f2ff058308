// What the interpreter hands its command handler for one object.method statement, and the handler's answer.
// A handler is any type with `HandlerResult handle(Command)` (taking the Command by value, by rvalue or by const
// reference); the interpreter is a template over it, so the call is bound when the program is built.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace con {

// One command statement. `word` and `file` view the interpreter's own texts and are valid only during the
// call of `handle`; copy them to keep them. The handler may move `args` away.
struct Command {
  std::string object{};             // the word before its first ".", ASCII-lowercased (empty for echo)
  std::string method{};             // the word after that ".", ASCII-lowercased (may hold further dots)
  std::vector<std::string> args{};  // the arguments before any "->", with variables expanded
  std::string_view word{};          // the statement's word as written
  std::string_view file{};          // normalised path of the running script
  uint64_t line = 0;                // the statement's 1-based line

  bool operator==(const Command&) const = default;
};

// The command was carried out; `value` is what a "-> v_name" capture stores, when the command has one.
struct Done {
  std::optional<std::string> value{};
};
// The handler does not know the command's object word; the interpreter reports the statement's word.
struct Unknown {};
// The handler refused the command; the interpreter reports "{word}: {detail}".
struct Failed {
  std::string detail{};
};

using HandlerResult = std::variant<Done, Unknown, Failed>;

template <class H>
concept CommandHandler = std::move_constructible<H> && requires(H& handler, Command command) {
  { handler.handle(std::move(command)) } -> std::same_as<HandlerResult>;
};

}  // namespace con
