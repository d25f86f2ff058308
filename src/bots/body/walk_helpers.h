// Two small routines of the walking body: dropping the inputs a climbing step replaces with its own, and the
// log-normal waiting time drawn from a bot's random stream (SplitMix64, one golden-ratio increment per draw).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/bot_controller.h"

namespace walker {

inline constexpr uint64_t INPUT_THROTTLE = 3;    // c_PIThrottle
inline constexpr uint64_t INPUT_MOUSE_LOOK_X = 4;  // c_PIMouseLookX
inline constexpr uint64_t STREAM_INCREMENT = 0x9e3779b97f4a7c15;

// Removes every throttle and mouse-look-x input; the others keep their order.
void drop_move_inputs(std::vector<sim::ControlInput>& inputs);

// The uniform number of the draw at `state`: the top 24 bits of the mixed value × 2^-24.
float uniform_at(uint64_t state);
// median × exp(spread × sqrt(−2 ln max(u1, 1e-6)) × cos(2π u2)) from the draws at +1 and +2 increments; the
// stream advances by two.
float log_normal(uint64_t& stream, float median, float spread);

}  // namespace walker
