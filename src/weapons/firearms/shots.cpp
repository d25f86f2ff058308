// Making shots and keeping the spread. The spread reads the fixed random table by seed and position, so the same
// shot always spreads the same way; a stance factor of 0 means that stance neither caps nor raises the spread.
#include "weapons/firearms/shots.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "sim/firearms/random.h"
#include "sim/geometry.h"

namespace firearms {
namespace {

// Builds each shot in the weapon's turned frame and keeps the numbers that scatter it. A frame is
// nine floats, three in a row for each axis: right, up, forward. deviation_step sums the spread
// parts into the deviation, make_shot bends the velocity by it and then reseeds random_state, and
// next_projectile_name draws tracer countdowns from that same random_state, so changing the order
// of these calls changes the results.
sim::Vec3 axis(const sim::Mat3& m, int i) { return {m[i * 3 + 0], m[i * 3 + 1], m[i * 3 + 2]}; }

sim::Vec3 combine(const sim::Mat3& frame, sim::Vec3 v) {
  sim::Vec3 r = axis(frame, 0), u = axis(frame, 1), f = axis(frame, 2);
  return {v.x * r.x + v.y * u.x + v.z * f.x, v.x * r.y + v.y * u.y + v.z * f.y, v.x * r.z + v.y * u.z + v.z * f.z};
}

// F = R × aim: axis r of F is R's turned axis r written in the aim frame's axes.
sim::Mat3 turned_frame(const sim::Mat3& aim, sim::Vec3 turn_deg) {
  sim::Mat3 r = sim::rotation_from_angles(turn_deg.x, turn_deg.y, turn_deg.z);
  sim::Mat3 out{};
  for (int i = 0; i < 3; ++i) {
    sim::Vec3 a = combine(aim, axis(r, i));
    out[i * 3 + 0] = a.x;
    out[i * 3 + 1] = a.y;
    out[i * 3 + 2] = a.z;
  }
  return out;
}

// The countdown is spent per projectile, so the drawn interval is multiplied by the number of
// firing positions: a drawn 4 with 3 positions gives 12.
int32_t draw_tracer_countdown(WeaponState& s) {
  const FirearmTemplate& t = *s.tmpl;
  float v = sample_random(t.tracer->tracer_interval, s.random_state);
  if (!t.positions.empty()) v *= static_cast<float>(t.positions.size());
  return base::round_even_saturate<int32_t>(v);
}

// One spread part. A stance factor of 0 gives no cap and no rise, and the part falls straight to 0, so no
// division by 0 ever stores a value that is not finite.
float spread_part(float part, float cap_value, float target, float fall_value, double m) {
  if (m == 0.0 || !std::isfinite(m)) return 0.0f;
  double p = part;
  // Cap and rise shrink with m while the fall grows: cap 2, target 0.5 and fall 0.1 at m 0.5
  // become 1, 0.25 and 0.2, so a part of 0.9 moves to 0.95.
  double cap = static_cast<double>(cap_value) * m;
  double rise = static_cast<double>(target) * m;
  double fall = static_cast<double>(fall_value) / m;
  if (target == 0) {
    p = p - fall;
    if (p < 0) p = 0;
  } else if (p >= cap) {
    // A part can stand above the cap when m has just dropped; it then sinks by the fall, stopping
    // at the cap, instead of jumping down.
    p = std::max(p - fall, cap);
  } else {
    p = p + rise - fall;
    if (p > cap) p = cap;
    if (p < 0) p = 0;
  }
  float out = static_cast<float>(p);
  return std::isfinite(out) ? out : 0.0f;
}

bool active(float v) { return std::fabs(v) > 0.01f; }

}  // namespace

Shot make_shot(WeaponState& s, const ShotInput& in, int32_t index) {
  const FirearmTemplate& t = *s.tmpl;
  sim::Vec3 o = t.projectile_position;
  sim::Mat3 frame = in.aim_frame;
  if (index >= 0 && static_cast<size_t>(index) < t.positions.size()) {
    const sim::Vec3 p = t.positions[static_cast<size_t>(index)];
    o = {o.x + p.x, o.y + p.y, o.z + p.z};
    sim::Vec3 turn = static_cast<size_t>(index) < t.position_rotations.size()
                         ? t.position_rotations[static_cast<size_t>(index)]
                         : sim::Vec3{};
    frame = turned_frame(in.aim_frame, turn);
  }
  Shot shot;
  sim::Vec3 offset = combine(frame, o);
  shot.position = {in.origin.x + offset.x, in.origin.y + offset.y, in.origin.z + offset.z};
  shot.frame = frame;
  float speed = t.velocity;
  // try_fire has already set the heat of such a weapon to 0, so the charge is read from the copy
  // it took.
  if (t.velocity_from_heat) speed *= s.heat_at_shot;
  sim::Vec3 f = axis(frame, 2);
  shot.velocity = {f.x * speed, f.y * speed, f.z * speed};
  if (t.add_root_speed && in.root_velocity) {
    shot.velocity.x += in.root_velocity->x;
    // Downward gravity is negative, so this term lifts the shot: SOLDIER_GRAVITY adds about 0.98
    // m/s upwards.
    shot.velocity.y += in.root_velocity->y + in.gravity * (-1.0f / 15.0f);
    shot.velocity.z += in.root_velocity->z;
  }
  shot.spin = combine(frame, t.rotational_speed);
  const float g = s.deviation;
  if (g > 0.01f) {
    TableDraws d = table_draws(in.seed, index);
    s.random_state = d.r2;
    // A draw of 0.5 leaves the axis alone, while 0 and 1 give −g and g. These are hundredths of
    // the template velocity: at 500 and a deviation of 2 the offset reaches 10. The heat-scaled
    // speed is not used, so a weak charge scatters over a wider angle.
    double d1 = d.u1 * 2.0 * g - g;
    double d2 = d.u2 * 2.0 * g - g;
    double scale = static_cast<double>(t.velocity) / 100.0;
    sim::Vec3 up = axis(frame, 1), right = axis(frame, 0);
    shot.velocity.x = static_cast<float>(shot.velocity.x + scale * d1 * up.x + scale * d2 * right.x);
    shot.velocity.y = static_cast<float>(shot.velocity.y + scale * d1 * up.y + scale * d2 * right.y);
    shot.velocity.z = static_cast<float>(shot.velocity.z + scale * d1 * up.z + scale * d2 * right.z);
  }
  return shot;
}

std::vector<Shot> firing_positions(WeaponState& s, const ShotInput& in) {
  std::vector<Shot> shots;
  firing_positions(s, in, [&](const Shot& shot) { shots.push_back(shot); });
  return shots;
}

const sim::SharedName& next_projectile_name(WeaponState& s) {
  const FirearmTemplate& t = *s.tmpl;
  if (!t.tracer) return t.projectile_template;
  const int64_t n = static_cast<int64_t>(t.positions.size());
  // The last n counts are tracers, as many as one full volley: with n 3 and a countdown of 9, six
  // plain projectiles are followed by tracers at 3, 2 and 1, and the one at 1 draws the next
  // countdown.
  if (s.tracer_countdown > n) {
    s.tracer_countdown -= 1;
    return t.projectile_template;
  }
  if (s.tracer_countdown < 2) {
    s.tracer_countdown = draw_tracer_countdown(s);
  } else {
    s.tracer_countdown -= 1;
  }
  return t.tracer->tracer_template;
}

void fire_deviation_step(WeaponState& s) {
  const FirearmTemplate& t = *s.tmpl;
  s.fire_deviation = std::max(s.fire_deviation - t.fire_dev[2], 0.0f);
  s.deviation = s.fire_deviation + t.min_dev;
}

void deviation_step(WeaponState& s, const SpreadInputs& in) {
  const FirearmTemplate& t = *s.tmpl;
  if (!t.deviation) {
    fire_deviation_step(s);
    return;
  }
  const HandDeviation& h = *t.deviation;
  const float m = h.dev_mod[std::min<uint64_t>(in.stance, 2)];
  const float yaw = std::fabs(in.yaw), throttle = std::fabs(in.throttle);
  const float look_x = std::fabs(in.look_x), look_y = std::fabs(in.look_y);
  // Yaw and throttle add a fixed amount once past 0.01, looking adds in proportion to its size.
  // spread_part multiplies the rise by m again, so it goes with m squared: 0.4 at m 0.5 rises by
  // 0.1.
  float ts = (active(yaw) ? h.speed_dev[2] * m : 0.0f) + (active(throttle) ? h.speed_dev[1] * m : 0.0f);
  float tt = (active(look_x) ? h.turn_dev[2] * look_x * m : 0.0f) + (active(look_y) ? h.turn_dev[1] * look_y * m : 0.0f);
  float tm = in.jumping ? h.misc_dev[1] * m : 0.0f;
  s.speed_deviation = spread_part(s.speed_deviation, h.speed_dev[0], ts, h.speed_dev[3], m);
  s.turn_deviation = spread_part(s.turn_deviation, h.turn_dev[0], tt, h.turn_dev[3], m);
  s.misc_deviation = spread_part(s.misc_deviation, h.misc_dev[0], tm, h.misc_dev[2], m);
  if (m == 0.0f || !std::isfinite(m)) {
    s.fire_deviation = 0;
  } else {
    // There is no rise here because try_fire adds and caps it per shot. A factor of 0.5 doubles
    // the fall.
    float fire = s.fire_deviation - t.fire_dev[2] / m;
    s.fire_deviation = fire < 0 || !std::isfinite(fire) ? 0.0f : fire;
  }
  double sum = static_cast<double>(t.min_dev) + s.fire_deviation + s.speed_deviation + s.turn_deviation +
               s.misc_deviation;
  float dev = static_cast<float>(sum);
  s.deviation = std::isfinite(dev) ? dev : 0.0f;
}

}  // namespace firearms
