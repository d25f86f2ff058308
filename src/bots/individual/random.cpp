// The bot's random stream. The normal deviate is computed in double and narrowed by its callers, so a decision
// repeats bit for bit whatever the compiler would fuse.
#include "bots/individual/random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bots/body/walk_helpers.h"

namespace life {

float uniform_of(uint64_t state) { return walker::uniform_at(state); }

float RandomStream::uniform() {
  state += STREAM_STEP;
  return uniform_of(state);
}

double RandomStream::normal() {
  const double a = uniform();
  const double b = uniform();
  return std::cos(2.0 * std::numbers::pi * b) * std::sqrt(-2.0 * std::log(std::max(a, NORMAL_FLOOR)));
}

double RandomStream::log_normal(double spread) { return std::exp(spread * normal()); }

}  // namespace life
