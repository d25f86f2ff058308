// The bots' 43 named parameters: the record, its constant descriptor table (one row per field, in field order),
// and the loader that lays the built-in layers, the environment's layer file and the caller's overrides over the
// defaults, each later layer winning per key. A layer is applied whole or not at all; a bad layer or override
// stops the program at game set-up with a message naming the layer and the fault.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

namespace params {

// One row of the descriptor table. The loader reads only name, unit, min and max; the rest describes.
struct ParamDesc {
  std::string_view name;  // unique
  std::string_view unit;  // "m", "s", "n" (a whole count) or empty (a share or a weight)
  std::string_view help;  // begins with a blank; each line break is "\n "; ends with "\n"
  double default_value = 0;
  double min = 0;  // closed range
  double max = 0;
  uint8_t group = 0;  // 0 a side parameter, 1 an individual parameter
};

inline constexpr size_t PARAM_COUNT = 43;
inline constexpr size_t SIDE_PARAM_COUNT = 24;  // rows 0 to 23 tune a side; rows 24 to 42 one bot

extern const std::array<ParamDesc, PARAM_COUNT> PARAM_TABLE;

// One field per descriptor row, in table order, each defaulting to its row's default.
struct BotParams {
  // Side parameters.
  float rally_m = 125;              // [60, 220] m
  float rally_merge_m = 60;         // [0, 150] m
  float rally_near_m = 30;          // [10, 60] m
  double rally_wait_s = 25;         // [5, 90] s
  double rally_come_s = 90;         // [30, 240] s
  float rally_inside = 0.6f;        // [0.3, 0.9]
  double rally_released_s = 60;     // [0, 180] s
  float rally_start_m = 350;        // [300, 700] m
  double split_period_s = 4;        // [2, 12] s
  float urgency_m = 150;            // [60, 350] m
  uint64_t urgency_most = 3;        // [1, 6] people
  float threat_m = 60;              // [25, 150] m
  double report_s = 10;             // [4, 30] s
  float defend_m = 400;             // [150, 800] m
  uint64_t defend_most = 3;         // [1, 6] people
  float guard_share = 0.3f;         // [0.1, 0.5]
  float guard_m = 250;              // [100, 500] m
  float attack_w2_second = 0.4f;    // [0.1, 0.9]
  float attack_w3_second = 0.35f;   // [0.1, 0.6]
  float attack_w3_third = 0.2f;     // [0, 0.45]
  uint64_t attack_three_people = 12;  // [6, 24] people
  float quota_over_m = 500;         // [150, 1500] m
  float keep_flag_m = 150;          // [0, 400] m
  float memory_death_m = 300;       // [0, 1500] m
  // Individual parameters.
  float enter_near_m = 40;          // [20, 80] m
  double enter_memory_s = 45;       // [10, 120] s
  double enter_watch_s = 30;        // [5, 90] s
  float flag_threat_m = 25;         // [10, 60] m
  float rhythm_pause = 1;           // [0.3, 3]
  float rhythm_burst = 1;           // [0, 2]
  float util_goal = 0.5f;           // [0.3, 0.7]
  float util_fight = 0.7f;          // [0.4, 0.95]
  float util_cover = 0.9f;          // [0.5, 1]
  float util_retreat_seen = 0.6f;   // [0.3, 0.9]
  float util_retreat = 0.8f;        // [0.4, 1]
  float util_medic = 0.75f;         // [0.4, 0.95]
  float util_heal = 0.6f;           // [0.3, 0.9]
  float util_repair = 0.75f;        // [0.4, 0.95]
  float fight_near_m = 20;          // [8, 40] m
  float enemy_memory_s = 12;        // [4, 30] s
  float util_margin = 0.1f;         // [0, 0.3]
  float health_medic = 0.5f;        // [0.3, 0.8]
  float retreat_m = 70;             // [30, 150] m

  bool operator==(const BotParams&) const = default;
};

// The value of the field a row names, widened to a 64-bit float; none for a name the table lacks.
std::optional<double> get(const BotParams& p, std::string_view name);

// Sets one parameter through the table: the name must be a row's, byte for byte; the value must lie in the row's
// closed range (NaN never does); a count must be whole. The error is the text the stop message carries.
tl::expected<void, std::string> set(BotParams& p, std::string_view name, double value);

// A bot parameter layer: a TOML document with at most the keys `about` (a one-line description) and `params` (a
// table from parameter name to number).
struct LayerFile {
  std::string about;
  std::vector<std::pair<std::string, double>> params;  // in ascending byte order of the names
};

// A layer longer than this is refused before it is read: a real one is a few kilobytes.
inline constexpr size_t MAX_LAYER_BYTES = 256 * 1024;
// A line (outside strings and comments) with more dots than this is refused: every dot may open a table a level
// deeper, and the TOML reader walks and frees its tables by recursion, so an unbounded key path would exhaust
// the stack (a layer's keys have none).
inline constexpr size_t MAX_KEY_DOTS_PER_LINE = 128;

// Reads a layer and tests each of its values as `set` would, on a scratch record, in the order of `params`; the
// first that fails gives the error. Sets nothing.
tl::expected<LayerFile, std::string> parse_layer(std::string_view text);

// Reads a layer and sets its values, all or none. The error is the whole stop message,
// "bots parameters, {layer name}: {fault}".
tl::expected<void, std::string> apply_layer_checked(BotParams& p, std::string_view layer_name, std::string_view text);
// The same, stopping the program on failure.
void apply_layer(BotParams& p, std::string_view layer_name, std::string_view text);

// A layer compiled into the program from params/bots, known by its path-like name.
struct BuiltinLayer {
  std::string_view name;  // "params/bots/global.toml", ...
  std::string_view text;
};
extern const std::array<BuiltinLayer, 3> BUILTIN_LAYERS;  // global, bf1942, DC_Final

inline constexpr std::string_view GLOBAL_LAYER = "params/bots/global.toml";
inline constexpr std::string_view BF1942_LAYER = "params/bots/bf1942.toml";
inline constexpr std::string_view DC_LAYER = "params/bots/DC_Final.toml";

// The built-in layer of that name; none when there is no such layer.
std::optional<std::string_view> builtin_layer(std::string_view name);

// The mod layer a level takes by the first three letters of its name, in any letter case: "dc_" the Desert Combat
// layer, "gc_" none, anything else (a shorter name too) the bf1942 layer.
std::optional<std::string_view> mod_layer(std::string_view level_name);

struct Override {
  std::string name;
  double value = 0;
};

// Every layer from the defaults up: the global layer, the level's mod layer, the file at `env_path` when there
// is one, then the overrides in order. The error is the whole stop message.
tl::expected<BotParams, std::string> load_checked(std::string_view level_name, std::span<const Override> overrides,
                                                  const std::optional<std::string>& env_path);
// The same with the path from the switch record's CORVALISK_BOTS_PARAMS, stopping the program on failure.
BotParams load(std::string_view level_name, std::span<const Override> overrides);

// The environment's layer file as text: the read error, a file too long, or text that is not UTF-8 gives the
// stop message "CORVALISK_BOTS_PARAMS={path}: {fault}".
tl::expected<std::string, std::string> read_env_layer(const std::string& path);

inline constexpr uint8_t SKILL_ROOKIE = 0;
inline constexpr uint8_t SKILL_NORMAL = 1;
inline constexpr uint8_t SKILL_VETERAN = 2;
inline constexpr uint8_t SKILL_UNKNOWN = 255;

// "rookie" 0, "normal" 1, "veteran" 2 in any letter case; 255 for anything else.
uint8_t parse_skill(std::string_view name);

// A 64-bit float as the messages write it: the shortest decimal that reads back the same, without an exponent;
// a whole number has no decimal point.
std::string number_text(double value);

}  // namespace params
