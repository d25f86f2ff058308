// The walking body's input edit and its waiting-time draw. The draw is computed in double and rounded once, so
// it does not depend on how a compiler would fuse the float operations.
#include "bots/body/walk_helpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace walker {

void drop_move_inputs(std::vector<sim::ControlInput>& inputs) {
  std::erase_if(inputs, [](const sim::ControlInput& c) {
    return c.input == INPUT_THROTTLE || c.input == INPUT_MOUSE_LOOK_X;
  });
}

float uniform_at(uint64_t state) {
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) * 0x1p-24f;
}

float log_normal(uint64_t& stream, float median, float spread) {
  const double u1 = uniform_at(stream + STREAM_INCREMENT);
  const double u2 = uniform_at(stream + 2 * STREAM_INCREMENT);
  stream += 2 * STREAM_INCREMENT;
  const double normal = std::sqrt(-2.0 * std::log(std::max(u1, 1e-6))) * std::cos(2.0 * std::numbers::pi * u2);
  return static_cast<float>(double(median) * std::exp(double(spread) * normal));
}

}  // namespace walker
