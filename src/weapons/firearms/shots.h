// Shots and spread: which firing positions fire, where each projectile starts and how it flies, which projectile
// template it is made from (tracers in turn), and a weapon's spread from firing and moving, once per tick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/firearms/shot.h"
#include "sim/firearms/weapon_state.h"
#include "sim/shared_name.h"
#include "sim/vectors.h"

namespace firearms {

inline constexpr float SOLDIER_GRAVITY = -14.73f;  // m/s², a soldier's vertical acceleration

struct ShotInput {
  sim::Mat3 aim_frame{};                    // the weapon's frame before any firing-position turn
  sim::Vec3 origin{};                       // the point the muzzle offsets are added to
  std::optional<sim::Vec3> root_velocity;   // the shooter's, added with add_root_speed
  float gravity = 0;                        // the shooter's vertical acceleration [m/s²]
  uint32_t seed = 0;                        // the shooter's shot seed
};

// One shot from position `index` (−1 without firing positions); reseeds random_state when the shot spreads.
Shot make_shot(WeaponState& state, const ShotInput& input, int32_t index);

// The positions that fire now, in index order, each shot handed to `emit`; leaves round_settled false. All
// positions fire together, or one in turn for an asynchronous weapon; a magazine with fewer rounds than positions
// fires only as many, unless the weapon counts a whole blast as one round.
template <class Emit>
void firing_positions(WeaponState& s, const ShotInput& in, Emit&& emit) {
  const FirearmTemplate& t = *s.tmpl;
  const size_t n = t.positions.size();
  if (n == 0) {
    emit(make_shot(s, in, -1));
  } else if (n == 1) {
    emit(make_shot(s, in, 0));
  } else if (t.asynchronous) {
    const uint64_t i = s.next_position < n ? s.next_position : 0;
    s.next_position = i + 1;
    emit(make_shot(s, in, static_cast<int32_t>(i)));
  } else {
    int64_t k = static_cast<int64_t>(n);
    const int32_t loaded = s.magazines.empty() ? 0 : s.magazines.front();
    if (loaded != -1 && loaded < k && !t.blast_ammo_count) k = loaded;
    for (int64_t i = 0; i < k; ++i) emit(make_shot(s, in, static_cast<int32_t>(i)));
  }
  s.round_settled = false;
}
// The same as a list.
std::vector<Shot> firing_positions(WeaponState& state, const ShotInput& input);
// The projectile template of the next projectile; once per Shot, in order.
const sim::SharedName& next_projectile_name(WeaponState& state);

// The movement inputs of a hand weapon's spread; a vehicle's weapons pass none.
struct SpreadInputs {
  float yaw = 0;
  float throttle = 0;
  float look_x = 0;
  float look_y = 0;
  uint64_t stance = 0;  // 0 standing, 1 crouching, 2 lying
  bool jumping = false;
};
void deviation_step(WeaponState& state, const SpreadInputs& inputs);
// The spread rule of a weapon without hand deviation (every mounted weapon): the firing spread falls by its step
// and the spread is that plus the template's minimum.
void fire_deviation_step(WeaponState& state);

}  // namespace firearms
