// The server settings (friendly fire, kickback, nose camera) from the mod's "ServerSettings.con", and the score
// settings (points per event) from the round's score script. Both records live in the Sim; every factor of
// ServerSettings stays within [0, 1] whatever the scripts say.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

struct ServerSettings {
  float soldier_friendly_fire = 1.0f;            // factor on a same-side direct hit on a soldier [0, 1]
  float vehicle_friendly_fire = 1.0f;            // the same on a vehicle [0, 1]
  float soldier_friendly_fire_on_splash = 1.0f;  // factor on same-side splash damage to a soldier [0, 1]
  float vehicle_friendly_fire_on_splash = 1.0f;  // the same to a vehicle [0, 1]
  float kickback = 0.0f;                         // kickback factor of direct hits [0, 1]
  float kickback_on_splash = 0.0f;               // kickback factor of splash [0, 1]
  bool allow_nose_cam = true;

  bool operator==(const ServerSettings&) const = default;
};

// Points a player earns or loses per event.
struct ScoreManagerSettings {
  int32_t death = -1;
  int32_t kill = 3;
  int32_t team_kill = -3;
  int32_t capture = 20;
  int32_t attack = 5;
  int32_t defence = 5;
  int32_t objective = 5;
  int32_t objective_team_kill = -15;

  bool operator==(const ScoreManagerSettings&) const = default;
};

// Where a mod keeps its server settings, below its own folder.
inline constexpr std::string_view SERVER_SETTINGS_FILE = "Settings/ServerSettings.con";
// The mod whose server settings serve every mod that has none of its own.
inline constexpr std::string_view BASE_MOD = "bf1942";

// The text of "<game_dir>/Mods/<mod>/Settings/ServerSettings.con", else that of the base mod, read from the
// operating system's files (not the mounted game files) and decoded as UTF-8 with bad bytes replaced by U+FFFD.
// None when neither reads.
std::optional<std::string> find_server_settings(const std::filesystem::path& game_dir, std::string_view mod);

// `current` with every field the settings text sets replaced; the last line that sets a key wins. Percentages
// become factors (divided by 100, clamped to [0, 1]); the nose camera is allowed unless the number is 0. A value
// that is not a number (not-a-number included) leaves its field alone.
ServerSettings apply_server_settings(const ServerSettings& current, std::string_view text);

// The defaults, overridden by each "scoremanager.<event> <integer>" line of the score script.
ScoreManagerSettings parse_score_settings(std::string_view text);

// The score script of a game mode, by the mode's name ("GPM_CTF", "GPM_TDM"; every other mode uses the
// conquest script), as a path of the mounted game files.
std::string_view score_settings_path(std::string_view game_mode);

}  // namespace sim
