// A bot's own random stream: a SplitMix64 state that advances by one golden-ratio step per draw, and the three
// kinds of number the bots take from it (uniform, normal, log-normal factor). Each kind names how many draws it
// takes, so callers can say how far a decision moves the stream; the life seeds the stream once.
#pragma once

#include <cstdint>

namespace life {

inline constexpr uint64_t STREAM_STEP = 0x9e3779b97f4a7c15;  // the state's advance per draw
inline constexpr double NORMAL_FLOOR = 0.000001;             // the first draw of a normal is taken at least this

struct RandomStream {
  uint64_t state = 0;

  // One draw: the top 24 bits of the mixed value × 2^-24, in [0, 1).
  float uniform();
  // Two draws a then b: cos(2π b) × sqrt(−2 ln max(a, 0.000001)).
  double normal();
  // Two draws: exp(spread × a normal deviate).
  double log_normal(double spread);
};

// The uniform number of the draw whose advanced state is `state`.
float uniform_of(uint64_t state);

}  // namespace life
