// The per-level numbers a bot's life is handed by its factory and keeps a whole copy of: goal period, the ranges,
// the vehicle-seek timer, the settle time, the flag-choice chances, the vehicle coin and the two switches. The
// bots' top level fills it per level name; a life never changes it.
#pragma once

#include "bots/individual/vehicle_state.h"

namespace life {

struct LevelTuning {
  double time_s = 30.0;          // an own-flag goal is chosen again after this [s]
  float goal_radius_m = 100.0f;  // the fire range of a bot on foot [m]
  float range_m = 225.0f;        // the weapons' range from a vehicle; a ship uses at least 700 [m]
  float start_chance = 0.9f;     // chance of a vehicle-seek timer at the first tick
  float start_delay_s = 10.0f;   // median of that timer's log-normal delay [s]
  float linger_s = 0.0f;         // mean time before settling at an other-side flag; 0 at once [s]
  float share_a = 0.9f;          // attack chance of the flag choice
  float share_b = 0.15f;         // second-choice chance of the flag choice
  float trait_chance = 0.8f;     // chance of the vehicle coin at the first tick
  bool switch_a = true;          // keep vehicles: drivers never leave by timer, fixed seats sit longer, a bot
                                 // that left a vehicle looks for one again after 15 s
  bool lay_mines = true;         // sappers lay mines

  bool operator==(const LevelTuning&) const = default;
};

// The three values the vehicle activities read.
inline VehicleTuning vehicle_part(const LevelTuning& t) {
  return VehicleTuning{.keep_vehicles = t.switch_a, .lay_mines = t.lay_mines, .settle_time = t.linger_s};
}

}  // namespace life
