// The test client's walk: forward all the time, a turn of the view, crouching, a jump, and a few presses of fire,
// each press a separate shot (fire is let go on the tick between).
#include "testclient/walker.h"

#include <cmath>

namespace testclient {
namespace {

// PlayerInput indices the walk uses.
inline constexpr uint8_t THROTTLE = 3;
inline constexpr uint8_t LOOK_X = 4;
inline constexpr uint8_t FIRE = 8;
inline constexpr uint8_t ACTION = 9;
inline constexpr uint8_t CROUCH = 29;

}  // namespace

std::vector<server::InputValue> Walker::inputs(const std::optional<replica::Replica>& latest) {
  std::vector<server::InputValue> out;
  if (!latest || player_ >= latest->players.size()) return out;
  const replica::ReplicaPlayer& p = latest->players[player_];
  if (!p.alive || !p.soldier || *p.soldier >= latest->objects.size()) return out;
  last_ = latest->objects[*p.soldier].position;
  if (!start_) start_ = last_;
  const uint64_t k = step_++;
  out.push_back({.index = THROTTLE, .value = 1.0f});
  if (k >= 10 && k < 20) out.push_back({.index = LOOK_X, .value = 0.5f});
  if (k >= 25 && k < 35) out.push_back({.index = CROUCH, .value = 1.0f});
  if (k == 45) out.push_back({.index = ACTION, .value = 1.0f});
  if (k >= 55 && k < 75 && k % 2 == 1) {
    out.push_back({.index = FIRE, .value = 1.0f});
    ++shots_;
  }
  return out;
}

double Walker::moved_m() const {
  if (!start_) return 0;
  const double dx = static_cast<double>(last_.x) - static_cast<double>(start_->x);
  const double dz = static_cast<double>(last_.z) - static_cast<double>(start_->z);
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace testclient
