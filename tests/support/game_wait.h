// Waiting in a game: ticking it until something holds, as the game tests wait for what they watch.
#pragma once

#include "game/tick/tick.h"
#include "sim/sim.h"

namespace game_wait {

// Ticks `s` until `done()` holds, at most `ticks` times; true when it held.
template <class Done>
bool until(sim::Sim& s, int ticks, Done done) {
  for (int i = 0; i < ticks; ++i) {
    sim::tick(s);
    if (done()) return true;
  }
  return false;
}

}  // namespace game_wait
