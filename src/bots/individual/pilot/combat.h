// What the pilot bodies read and write of a life's fighting: the target it holds, when its guns may fire, and its
// aim skill. The life's own fire state and target choice take this record's place when they join the library;
// until then this record carries the same field names, and its target choice picks the nearest enemy in range.
#pragma once

#include <span>

#include "bots/individual/random.h"
#include "sim/bot_view.h"

namespace pilot {

struct Combat {
  bool has_target = false;
  sim::PlayerRow target_row;     // the player aimed at; meaningful with has_target and target_is_player
  bool target_is_player = false;  // false when the target is a point
  sim::Vec3 target_point{};
  float target_distance = 0;      // [m]
  double react_until = 0;         // the guns may fire from then on
  float reaction_time = 0.6f;     // [s]
  float aim_spread = 0.55f;       // [deg]
};

// Sets or clears the target: the nearest player of another side among `views` within `range` of `eye`. A new
// target puts the first shot reaction_time later.
void choose_target(Combat& state, const sim::BotView& view, life::RandomStream& random, sim::Vec3 eye, float range,
                   std::span<const sim::PlayerView> views);

}  // namespace pilot
