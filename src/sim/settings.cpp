// Server settings and score settings. Nothing here fails or reports: unreadable files, unknown keys and values
// that do not parse are passed over, and the records keep what they held.
#include "sim/settings.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "base/platform.h"
#include "base/files.h"
#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "con-game/mod_dirs.h"
#include "sim/settings_lines.h"

namespace sim {

namespace {

// The file's bytes, or none when it cannot be read as a regular file. A directory standing where the file
// should be is passed over before it is opened, as any other read failure would be.
std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  auto bytes = base::read_file(path);
  if (!bytes) return std::nullopt;
  return base::utf8_lossy(*bytes);
}

// A settings value as a factor: a percentage divided by 100 and clamped to [0, 1].
float percent_factor(float percent) { return std::clamp(percent / 100.0f, 0.0f, 1.0f); }

// The keys of the server settings and the fields they set; the nose camera is the one key that is no factor.
struct FactorKey {
  std::string_view key;
  float ServerSettings::*field;
};
constexpr FactorKey FACTOR_KEYS[] = {
    {"serversoldierfriendlyfire", &ServerSettings::soldier_friendly_fire},
    {"servervehiclefriendlyfire", &ServerSettings::vehicle_friendly_fire},
    {"serversoldierfriendlyfireonsplash", &ServerSettings::soldier_friendly_fire_on_splash},
    {"servervehiclefriendlyfireonsplash", &ServerSettings::vehicle_friendly_fire_on_splash},
    {"serverkickback", &ServerSettings::kickback},
    {"serverkickbackonsplash", &ServerSettings::kickback_on_splash},
};
constexpr std::string_view NOSE_CAM_KEY = "serverallownosecam";

// The events of the score script (after "scoremanager.") and the fields they set.
struct ScoreKey {
  std::string_view event;
  int32_t ScoreManagerSettings::*field;
};
constexpr ScoreKey SCORE_KEYS[] = {
    {"death", &ScoreManagerSettings::death},
    {"kill", &ScoreManagerSettings::kill},
    {"tk", &ScoreManagerSettings::team_kill},
    {"capture", &ScoreManagerSettings::capture},
    {"attack", &ScoreManagerSettings::attack},
    {"defence", &ScoreManagerSettings::defence},
    {"objective", &ScoreManagerSettings::objective},
    {"objectivetk", &ScoreManagerSettings::objective_team_kill},
};

constexpr std::string_view SCORE_PREFIX = "scoremanager.";

}  // namespace

std::optional<std::string> find_server_settings(const std::filesystem::path& game_dir, std::string_view mod) {
  for (std::string_view candidate : {mod, BASE_MOD}) {
    // Installs spell their folders in any letter case (BF1942 beside bf1942), as the mod chain allows for.
    std::string relative = "Mods/" + std::string(candidate) + "/" + std::string(SERVER_SETTINGS_FILE);
    std::filesystem::path path = con::resolve_path_nocase(game_dir, relative)
                                     .value_or(game_dir / "Mods" / base::path_from_utf8(candidate) / SERVER_SETTINGS_FILE);
    if (auto text = read_text_file(path)) return text;
  }
  return std::nullopt;
}

ServerSettings apply_server_settings(const ServerSettings& current, std::string_view text) {
  ServerSettings out = current;
  for (const SettingEntry& entry : parse_settings_lines(text)) {
    auto factor = std::ranges::find(FACTOR_KEYS, entry.key, &FactorKey::key);
    bool nose_cam = entry.key == NOSE_CAM_KEY;
    if (factor == std::ranges::end(FACTOR_KEYS) && !nose_cam) continue;
    // Infinities clamp like any large percentage; not-a-number has no place in [0, 1] and counts as no number.
    std::optional<float> number = base::parse_f32(entry.value);
    if (!number || std::isnan(*number)) continue;
    if (nose_cam) {
      out.allow_nose_cam = *number != 0.0f;
    } else {
      out.*(factor->field) = percent_factor(*number);
    }
  }
  return out;
}

ScoreManagerSettings parse_score_settings(std::string_view text) {
  ScoreManagerSettings out;
  for (std::string_view line : script_lines(text)) {
    std::vector<std::string_view> words = base::white_space_words(line);
    if (words.size() < 2) continue;
    std::optional<int32_t> points = base::parse_int<int32_t>(words[1]);
    if (!points) continue;
    std::string key = base::ascii_lower(words[0]);
    if (key.size() <= SCORE_PREFIX.size() || !key.starts_with(SCORE_PREFIX)) continue;
    auto score = std::ranges::find(SCORE_KEYS, std::string_view(key).substr(SCORE_PREFIX.size()), &ScoreKey::event);
    if (score != std::ranges::end(SCORE_KEYS)) out.*(score->field) = *points;
  }
  return out;
}

std::string_view score_settings_path(std::string_view game_mode) {
  if (game_mode == "GPM_CTF") return "Bf1942/Game/ScoreManagerSettingsCTF.con";
  if (game_mode == "GPM_TDM") return "Bf1942/Game/ScoreManagerSettingsTDM.con";
  return "Bf1942/Game/ScoreManagerSettings.con";
}

}  // namespace sim
