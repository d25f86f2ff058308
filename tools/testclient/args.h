// The command line that corvalisk-testclient and corvalisk-soak share: "<port> [--clients N] [--seconds S]
// [--watch S]".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace testclient {

inline constexpr uint64_t MAX_CLIENTS = 256;  // clients one program opens at most

struct Args {
  uint16_t port = 0;      // the server's port on 127.0.0.1
  uint64_t clients = 0;   // [0, MAX_CLIENTS]
  uint64_t seconds = 0;   // the run after the clients joined
  std::optional<uint64_t> watch_s;  // watch the snapshots for this long instead, sending no inputs
};

// The arguments after the program's name; the error is the whole message (the usage line, or the option whose
// value is not a count).
tl::expected<Args, std::string> parse_args(const std::vector<std::string>& args, std::string_view program,
                                           uint64_t default_clients, uint64_t default_seconds);

}  // namespace testclient
