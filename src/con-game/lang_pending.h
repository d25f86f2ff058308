// Stand-in for the interpreter's command record and handler answer until the script interpreter lands; the
// template and mod-init handlers are written against these names and shapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace con {

struct Command {
  std::string object;              // before the word's first '.', ASCII-lowercased
  std::string method;              // after it, ASCII-lowercased
  std::vector<std::string> args;   // expanded
  std::string word;                // as written
  std::string file;                // normalised path of the running script
  uint32_t line = 0;
};

enum class HandlerOutcome : uint8_t { Done, Unknown, Failed };

struct HandlerResult {
  HandlerOutcome outcome = HandlerOutcome::Done;
  std::optional<std::string> value;  // Done: the command's value
  std::string detail;                // Failed: what went wrong

  static HandlerResult done(std::optional<std::string> v = std::nullopt) {
    return {.outcome = HandlerOutcome::Done, .value = std::move(v), .detail = {}};
  }
  static HandlerResult unknown() { return {.outcome = HandlerOutcome::Unknown, .value = {}, .detail = {}}; }
  static HandlerResult failed(std::string d) {
    return {.outcome = HandlerOutcome::Failed, .value = {}, .detail = std::move(d)};
  }
};

}  // namespace con
