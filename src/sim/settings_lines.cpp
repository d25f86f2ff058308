// Settings lines: trimming and splitting use Unicode white space; the key is lower-cased in ASCII only, so a
// key with other letters keeps them as written.
#include "sim/settings_lines.h"

#include "base/unicode.h"
#include "base/white_space.h"

namespace sim {

namespace {

constexpr std::string_view GAME_PREFIX = "game.";
constexpr std::string_view SET_PREFIX = "set";

std::string_view strip_quotes(std::string_view value) {
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  return value;
}

}  // namespace

std::vector<std::string_view> script_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

std::optional<SettingEntry> parse_settings_line(std::string_view line) {
  line = base::trim_white_space(line);
  if (line.empty()) return std::nullopt;
  auto [command_text, arguments] = base::split_at_first_white_space(line);
  std::string command = base::ascii_lower(command_text);
  if (!command.starts_with(GAME_PREFIX)) return std::nullopt;
  // "game.set" needs at least eight characters; "game.se" keeps its "se".
  std::string_view key = std::string_view(command).substr(GAME_PREFIX.size());
  if (key.starts_with(SET_PREFIX)) key.remove_prefix(SET_PREFIX.size());
  return SettingEntry{
      .key = std::string(key),
      .value = std::string(strip_quotes(base::trim_white_space(arguments))),
  };
}

std::vector<SettingEntry> parse_settings_lines(std::string_view text) {
  std::vector<SettingEntry> entries;
  for (std::string_view line : script_lines(text)) {
    if (auto entry = parse_settings_line(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace sim
