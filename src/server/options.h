// The server's command line: the three positionals, the options looked up anywhere by exact name (the first
// occurrence counts, its value is the next argument unchanged), and the readers of their values. A value that
// cannot be used stops the program with a message naming the option.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "sim/settings_lines.h"

namespace server {

inline constexpr uint16_t DEFAULT_PORT = 14567;
inline constexpr uint64_t STEPS_PER_SECOND = 30;
inline constexpr float DEFAULT_START_DELAY_S = 20.0f;

// A stop of the start-up: its message, written to standard error before exit code 101.
struct Stop {
  std::string message;
};

// An unsigned decimal count with one optional leading "+"; anything else stops with "{option}: not a number: {v}".
tl::expected<uint64_t, Stop> parse_number(std::string_view option, std::string_view value);
// A 32-bit float in standard decimal notation (inf, infinity and nan in any case allowed); none otherwise.
std::optional<float> parse_float(std::string_view value);
// The value after the first argument equal to `option`; none when absent or last.
std::optional<std::string> option_value(const std::vector<std::string>& args, std::string_view option);
bool has_flag(const std::vector<std::string>& args, std::string_view flag);
// The argument after every "--welcome", in order.
std::vector<std::string> welcome_lines(const std::vector<std::string>& args);
// The first "servergamestartdelay" entry read as a float, else 20.
float start_delay(const std::vector<sim::SettingEntry>& entries);
// True for "bots", "bots3" and either followed by a colon and anything.
bool is_bots(std::string_view value);
// Whether the bots play as teams: no "--bot-ai", "--bot-ai" last, or followed by a value that is_bots holds for.
bool team_play(const std::vector<std::string>& args);
// seconds x 30, saturating at the largest count instead of wrapping to a short run.
uint64_t steps_of_seconds(uint64_t seconds);

std::string usage_text();

// Where the usage of too few arguments goes: the process list of the console, the two output streams and the
// wait for Enter. The program passes the system's; tests pass their own.
struct UsageConsole {
  std::function<bool()> owns_console;             // asked before the intro and again before the wait for Enter
  std::function<void(std::string_view)> out, err;
  std::function<void()> read_line;                // its content and any read error are ignored
};
// Fewer than three arguments: on a console of its own (a double click) the intro, always the usage text on
// standard error, and on a console still its own the wait for Enter. Returns exit code 2.
int too_few_arguments(const UsageConsole& console);

}  // namespace server
