// Stand-in for the interpreter's command record and handler answer until the script interpreter lands; the
// template and mod-init handlers are written against these names and shapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace con {

struct Command {
  std::string object;
  std::string method;
  std::vector<std::string> args;
  std::string_view word;
  std::string_view file;
  uint64_t line = 0;
};

struct Done {
  std::optional<std::string> value;
};
struct Unknown {};
struct Failed {
  std::string detail;
};

using HandlerResult = std::variant<Done, Unknown, Failed>;

}  // namespace con
