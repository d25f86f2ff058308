// The tuning table. Only whole names match: "berlin_2" takes the default row.
#include "bots/team/level_tuning.h"

#include <array>
#include <string>

namespace bots {
namespace {

// The rows are compared with an already lowered name, so a name with a capital letter in this
// table would never match.
struct NamedTuning {
  std::string_view name;
  LevelTuning tuning;
};

// Built on the first call and shared afterwards; the fields a row doesn't name keep the defaults
// of LevelTuning itself.
const std::array<NamedTuning, 4>& named_rows() {
  static const std::array<NamedTuning, 4> rows{{
      {"el_alamein", LevelTuning{.start_chance = 0.95f}},
      {"stalingrad", LevelTuning{.goal_radius_m = 70, .range_m = 120, .start_chance = 0.4f, .start_delay_s = 15}},
      {"basrah", LevelTuning{.range_m = 150, .start_chance = 0.47f, .start_delay_s = 14}},
      {"berlin", LevelTuning{.time_s = 90, .goal_radius_m = 55, .range_m = 55, .start_chance = 0.9f,
                             .start_delay_s = 20, .linger_s = 280, .share_a = 0.1f, .share_b = 0,
                             .trait_chance = 0, .switch_a = false, .lay_mines = false}},
  }};
  return rows;
}

}  // namespace

LevelTuning level_tuning(std::string_view level_name) {
  std::string lower(level_name);
  for (char& c : lower) {
    // Plain ASCII arithmetic, independent of the locale: "Berlin" becomes "berlin", and other
    // bytes pass unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const NamedTuning& row : named_rows()) {
    if (row.name == lower) return row.tuning;
  }
  return LevelTuning{};
}

}  // namespace bots
