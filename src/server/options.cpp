// Readers of the command line's values and the usage text.
#include "server/options.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/unicode.h"
#include "fmt/core.h"

namespace server {

// Turns the command line's raw strings into typed values and writes the help shown when arguments
// are missing. Lookups rescan the argument list on every call and keep no state, so their order
// does not matter. The two number readers hand bad input back to the caller, as an error or an
// empty optional, while the start delay falls back to its default itself.
tl::expected<uint64_t, Stop> parse_number(std::string_view option, std::string_view value) {
  std::string_view digits = value;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const auto fail = [&] { return tl::unexpected(Stop{fmt::format("{}: not a number: {}", option, value)}); };
  if (digits.empty()) return fail();
  uint64_t out = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return fail();
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap unnoticed. With out at
    // 1844674407370955161, a next digit of 5 still passes and gives the largest value; a 6 lowers
    // the limit to 1844674407370955160 and fails.
    if (out > (std::numeric_limits<uint64_t>::max() - d) / 10) return fail();
    out = out * 10 + d;
  }
  return out;
}

std::optional<float> parse_float(std::string_view value) {
  std::string_view body = value;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  const std::string lower = base::ascii_lower(body);
  if (lower == "inf" || lower == "infinity") {
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  if (lower == "nan") return std::numeric_limits<float>::quiet_NaN();
  // One sign is already stripped, and strtof would accept another, so "+-5" has to be refused
  // here.
  if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
  // Keeps out forms that strtof reads but this option syntax does not, such as hexadecimal or
  // leading spaces.
  for (char c : body) {
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    if (!ok) return std::nullopt;
  }
  const std::string text(body);
  char* end = nullptr;
  const float out = std::strtof(text.c_str(), &end);  // beyond the float range: its infinity or 0
  // The whole text must be consumed: "1e" stops after the 1 and gives none.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return negative ? -out : out;
}

std::optional<std::string> option_value(const std::vector<std::string>& args, std::string_view option) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == option) {
      if (i + 1 < args.size()) return args[i + 1];
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool team_play(const std::vector<std::string>& args) {
  const auto value = option_value(args, "--bot-ai");
  // A missing value counts as team play, and the short circuit keeps the empty optional from being
  // dereferenced.
  return !value || is_bots(*value);
}

bool has_flag(const std::vector<std::string>& args, std::string_view flag) {
  for (const auto& a : args) if (a == flag) return true;
  return false;
}

std::vector<std::string> welcome_lines(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  // The bound skips a "--welcome" in last place and also holds for an empty list.
  for (size_t i = 0; i + 1 < args.size(); ++i) if (args[i] == "--welcome") out.push_back(args[i + 1]);
  return out;
}

float start_delay(const std::vector<sim::SettingEntry>& entries) {
  for (const auto& e : entries) {
    // The first matching key decides: if its value is unreadable the default is returned, and
    // later entries are not tried.
    if (e.key == "servergamestartdelay") return parse_float(e.value).value_or(DEFAULT_START_DELAY_S);
  }
  return DEFAULT_START_DELAY_S;
}

bool is_bots(std::string_view value) {
  // Without a colon, find returns npos and substr keeps the whole value.
  const std::string_view word = value.substr(0, value.find(':'));
  return word == "bots" || word == "bots3";
}

uint64_t steps_of_seconds(uint64_t seconds) {
  // Dividing the limit avoids the overflow being tested for: 614891469123651720 seconds still
  // multiplies exactly, one more saturates.
  if (seconds > std::numeric_limits<uint64_t>::max() / STEPS_PER_SECOND) return std::numeric_limits<uint64_t>::max();
  return seconds * STEPS_PER_SECOND;
}


std::string usage_text() {
  return fmt::format(
      "usage: corvalisk-server <game_dir> <mod> <level> [--mode conquest] [--port {}] [--bots N] (default bots) "
      "[--seconds S] [--max-players N] [--start-delay S] [--min-players N] [--friendly-fire PERCENT] "
      "[--kickback PERCENT] [--no-nose-cam] [--welcome LINE]... [--snapshots-per-second 30|15|10] "
      "[--packet-bytes 1200]\n",
      DEFAULT_PORT);
}

int too_few_arguments(const UsageConsole& console) {
  if (console.owns_console()) {
    console.out(
        "corvalisk-server is a dedicated server, run from a terminal with the game folder, a mod and a map:\n"
        "  .\\corvalisk-server \"C:\\Games\\Battlefield 1942\" bf1942 El_Alamein --bots 16\n"
        "To play, or to host a game for friends, open BF1942.exe (CREATE GAME). All the options:\n\n");
  }
  console.err(usage_text());
  if (console.owns_console()) {
    console.out("\nPress Enter to close.\n");
    console.read_line();
  }
  return 2;
}

}  // namespace server
