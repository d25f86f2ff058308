// The shared command line of the test client's programs.
#include "testclient/args.h"

#include <algorithm>
#include <limits>

#include "fmt/core.h"
#include "server/options.h"

namespace testclient {

// Turns the argument list into an Args value, port first, then the options; the first value that
// fails ends the parse with its message. The options share one lookup that takes the caller's
// default when the option is absent.
tl::expected<Args, std::string> parse_args(const std::vector<std::string>& args, std::string_view program,
                                           uint64_t default_clients, uint64_t default_seconds) {
  if (args.empty()) return tl::unexpected(fmt::format("usage: {} <port> [--clients N] [--seconds S] [--watch S]", program));
  auto number = [&](std::string_view option, uint64_t fallback) -> tl::expected<uint64_t, std::string> {
    const auto value = server::option_value(args, option);
    if (!value) return fallback;
    auto n = server::parse_number(option, *value);
    if (!n) return tl::unexpected(n.error().message);
    return *n;
  };
  auto port = server::parse_number("port", args[0]);
  if (!port) return tl::unexpected(port.error().message);
  // Checked before the narrowing cast below, which would turn 65536 into port 0; a given 0 passes.
  if (*port > std::numeric_limits<uint16_t>::max()) return tl::unexpected(fmt::format("port: not a port: {}", *port));
  auto clients = number("--clients", default_clients);
  if (!clients) return tl::unexpected(clients.error());
  auto seconds = number("--seconds", default_seconds);
  if (!seconds) return tl::unexpected(seconds.error());
  std::optional<uint64_t> watch;
  // Presence is tested separately so that no --watch leaves the optional empty, while "--watch 0"
  // stores 0.
  if (server::option_value(args, "--watch")) {
    auto w = number("--watch", 0);
    if (!w) return tl::unexpected(w.error());
    watch = *w;
  }
  // Too many clients is not an error: 300 becomes 256, and the caller's default is capped
  // likewise.
  return Args{.port = static_cast<uint16_t>(*port), .clients = std::min(*clients, MAX_CLIENTS), .seconds = *seconds,
              .watch_s = watch};
}

}  // namespace testclient
