// The soldier's firing action. A strike weapon (magazine type 2) is left to the tick's strike rule; every other
// weapon's shots are queued as projectile requests in position order.
#include "sim/soldier_fire.h"

#include "sim/firearms/random.h"
#include "sim/firearms/shots.h"

namespace soldier {
namespace {

// Multiplies v as a row vector: v.x scales r[0..2], v.y r[3..5] and v.z r[6..8], so (0, 0, 1)
// becomes (r[6], r[7], r[8]). The sums run in double and are rounded to float once.
sim::Vec3 to_world(const sim::Mat3& r, sim::Vec3 v) {
  const double x = static_cast<double>(v.x), y = static_cast<double>(v.y), z = static_cast<double>(v.z);
  return {static_cast<float>(x * r[0] + y * r[3] + z * r[6]), static_cast<float>(x * r[1] + y * r[4] + z * r[7]),
          static_cast<float>(x * r[2] + y * r[5] + z * r[8])};
}

}  // namespace

EyeFrame world_eye(const sim::SoldierAnim& soldier, const sim::BodyState& body) {
  EyeFrame f;
  for (size_t i = 0; i < 3; ++i) {
    const sim::Vec3 a = to_world(body.orientation, soldier.eye_axes[i]);
    // Axis i fills elements 3i to 3i+2, the layout to_world reads.
    f.axes[3 * i] = a.x;
    f.axes[3 * i + 1] = a.y;
    f.axes[3 * i + 2] = a.z;
  }
  f.position = body.position + to_world(body.orientation, soldier.eye_offset);
  return f;
}

void fire_action(sim::SoldierAnim& soldier, const sim::BodyState& body, float gravity) {
  if (!soldier.active_weapon) return;
  firearms::WeaponState& weapon = *soldier.active_weapon;
  const firearms::FirearmTemplate& t = *weapon.tmpl;
  // Leaves before any recoil is written, so recoil still running from an earlier shot goes on.
  if (t.mag_type == 2) return;
  const EyeFrame eye = world_eye(soldier, body);
  const firearms::ShotInput in{.aim_frame = eye.axes,
                               .origin = eye.position,
                               .root_velocity = body.velocity,
                               .gravity = gravity,
                               .seed = soldier.spread_seed};
  for (const firearms::Shot& shot : firearms::firing_positions(weapon, in)) {
    soldier.projectile_requests.push_back({.template_name = firearms::next_projectile_name(weapon), .shot = shot});
  }
  if (t.recoil_mode == 2) return;
  // Works on a local copy: the draws below leave the soldier's seed as it was.
  int32_t state = static_cast<int32_t>(soldier.spread_seed);
  firearms::lehmer_step(state);
  // Clears the sign bit, so sampling starts from a non-negative state.
  state &= 0x7fffffff;
  soldier.recoil_pitch = firearms::sample_random(t.recoil_up, state);
  soldier.recoil_yaw = firearms::sample_random(t.recoil_side, state);
  soldier.recoil_mode = t.recoil_mode;
  // Replaces the count rather than adding to it: with 3 ticks left, a mode 1 shot sets 20 again, a
  // mode 0 shot 8.
  soldier.recoil_count = (t.recoil_mode & 1) ? 20 : 8;
}

}  // namespace soldier
