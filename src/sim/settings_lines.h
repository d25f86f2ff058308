// The line form of the mod's server settings script: "game.setName value" lines turned into (key, value)
// entries without running the script. Keys are ASCII lower case without "game." and one following "set";
// every line that is not a "game." command gives nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct SettingEntry {
  std::string key{};    // the command in ASCII lower case, without "game." and one "set" after it
  std::string value{};  // the rest of the line, trimmed, with the double quotes around it removed

  bool operator==(const SettingEntry&) const = default;
};

// One line as an entry, or none when it is not a "game." setting (blank lines and comments included).
std::optional<SettingEntry> parse_settings_line(std::string_view line);

// Every line of the text (split at "\n", a "\r" before it dropped) through parse_settings_line, in line order.
// A key set twice gives two entries; the user decides which one counts.
std::vector<SettingEntry> parse_settings_lines(std::string_view text);

// Splits a text into lines at each "\n" and drops a "\r" just before it. A last line without a line feed
// counts; a line feed at the very end starts no further line.
std::vector<std::string_view> script_lines(std::string_view text);

}  // namespace sim
