// The pilot's stand-in target choice: plain nearest-in-range, drawing nothing from the stream.
#include "bots/individual/pilot/combat.h"

#include <cmath>

namespace pilot {

// Scans the views once, then writes the result into the Combat record for the flight code to read.
// The best distance starts at range and must be beaten, so a player exactly at range is left out.
void choose_target(Combat& state, const sim::BotView& view, life::RandomStream&, sim::Vec3 eye, float range,
                   std::span<const sim::PlayerView> views) {
  const sim::PlayerView* best = nullptr;
  float best_d = range;
  for (const sim::PlayerView& p : views) {
    if (p.friendly || p.team == view.team) continue;
    const sim::Vec3 d = p.position - eye;
    const float m = std::sqrt(base::dot(d, d));
    if (!(m < best_d)) continue;
    best_d = m;
    best = &p;
  }
  if (!best) {
    state.has_target = false;
    state.target_is_player = false;
    return;
  }
  // Restarts the delay only on a change of target; renewing it every tick would keep the guns
  // silent. A target lost and found again counts as new.
  if (!state.has_target || !state.target_is_player || state.target_row != best->player) {
    state.react_until = view.time + state.reaction_time;
  }
  state.has_target = true;
  state.target_is_player = true;
  state.target_row = best->player;
  state.target_point = best->position;
  state.target_distance = best_d;
}

}  // namespace pilot
