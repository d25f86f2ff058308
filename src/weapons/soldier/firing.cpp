// The soldier's firing action. The recoil draws run on a copy of the soldier's shot seed, which itself never
// changes, so a soldier's recoil repeats from shot to shot.
#include "weapons/soldier/firing.h"

#include "physics/soldier/view.h"
#include "sim/firearms/random.h"
#include "weapons/firearms/shots.h"

namespace soldier {
namespace {

sim::Vec3 along(const sim::Mat3& axes, sim::Vec3 v) {
  return {v.x * axes[0] + v.y * axes[3] + v.z * axes[6], v.x * axes[1] + v.y * axes[4] + v.z * axes[7],
          v.x * axes[2] + v.y * axes[5] + v.z * axes[8]};
}

}  // namespace

void fire_action(sim::SoldierAnim& s, const sim::BodyState& body, float gravity) {
  if (!s.active_weapon) return;
  firearms::WeaponState& weapon = *s.active_weapon;
  const firearms::FirearmTemplate& t = *weapon.tmpl;
  const EyeFrame eye = eye_frame(s, body);
  if (t.mag_type == 2) {
    // A strike: the tick makes its projectile and finds where the aim meets a surface.
    const sim::Vec3 p = along(eye.axes, t.projectile_position);
    const sim::Vec3 forward{eye.axes[6], eye.axes[7], eye.axes[8]};
    s.strike = firearms::Shot{.position = {eye.position.x + p.x, eye.position.y + p.y, eye.position.z + p.z},
                              .frame = eye.axes,
                              .velocity = forward * t.velocity,
                              .spin = along(eye.axes, t.rotational_speed)};
    return;
  }
  const firearms::ShotInput input{.aim_frame = eye.axes,
                                  .origin = eye.position,
                                  .root_velocity = body.velocity,
                                  .gravity = gravity,
                                  .seed = s.shot_seed};
  // Every shot is made before any is named: both draw on the weapon's random state, shots first.
  const size_t first = s.projectile_requests.size();
  firearms::firing_positions(weapon, input,
                             [&](const firearms::Shot& shot) { s.projectile_requests.push_back({.shot = shot}); });
  for (size_t i = first; i < s.projectile_requests.size(); ++i) {
    s.projectile_requests[i].template_name = firearms::next_projectile_name(weapon);
  }
  if (t.recoil_mode == RECOIL_NONE) return;
  int32_t state = static_cast<int32_t>(s.shot_seed);
  firearms::lehmer_step(state);
  state &= 0x7fffffff;
  s.recoil_pitch = firearms::sample_random(t.recoil_up, state);
  s.recoil_yaw = firearms::sample_random(t.recoil_side, state);
  s.recoil_mode = t.recoil_mode;  // the curve the lower body plays the recoil along
  s.recoil_count = (t.recoil_mode & 1u) != 0 ? RECOIL_TICKS_LONG : RECOIL_TICKS_SHORT;
}

}  // namespace soldier
