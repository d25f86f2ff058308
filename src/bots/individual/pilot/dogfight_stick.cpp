// The dogfight's flight controller and its rate tracking: rotation rates from two frames of axes, the learned
// roll authority, and the stick that turns a wanted direction and a line-of-sight rate into pitch, roll and yaw.
// Also the flying body's two filters, the players ahead and the flags not held by the bot's side.
#include <algorithm>
#include <cmath>

#include "bots/individual/pilot/dogfight.h"
#include "base/rows.h"
#include "bots/individual/pilot/pilot_internal.h"

namespace pilot {

using namespace detail;

namespace {
float asin_deg(float d) { return deg(std::asin(clampf(d, -1.0f, 1.0f))); }
float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
}  // namespace

float view_ground(const sim::BotView& view, float x, float z) { return ground_at(view, x, z); }

void track_rates(Dogfight& fight, const std::array<Vec3, 3>& axes, double t) {
  // A second call at the same time, or an earlier one, is dropped before anything changes, so dt
  // below is above zero and the stored axes stay those of the last frame.
  if (fight.rates_valid && t <= fight.last_axes_time) return;
  if (fight.rates_valid && t - fight.last_axes_time < 0.5) {
    const float dt = static_cast<float>(t - fight.last_axes_time);
    const auto& [r0, u0, f0] = fight.last_axes;
    const auto& [r, u, f] = axes;
    const float previous_roll = fight.roll_rate;
    // The old up axis dotted with the new nose is the sine of the angle the nose rose: 3 degrees
    // in 0.1 s gives 30 deg/s. Yaw is positive with the nose going right, roll with the right wing
    // going down.
    fight.pitch_rate = finite_or_zero(asin_deg(base::dot(u0, f)) / dt);
    fight.yaw_rate = finite_or_zero(asin_deg(base::dot(f, r0)) / dt);
    fight.roll_rate = finite_or_zero(asin_deg(-base::dot(u0, r)) / dt);
    // The stick stored by the last stick() call is credited with the change in roll rate since
    // then. Only a firm input counts, and only while the roll along it is under 40 deg/s. A full
    // stick that takes the rate from 0 to 20 in 0.1 s gives 200.
    if (std::fabs(fight.last_roll_stick) > 0.5f && sign(fight.last_roll_stick) * fight.roll_rate < 40.0f) {
      const float a = clampf((fight.roll_rate - previous_roll) / dt / fight.last_roll_stick, 60.0f, 900.0f);
      if (fight.roll_authority == 0) {
        fight.roll_authority = std::min(a, 300.0f);
      } else {
        // Later samples move the estimate by a tenth of the difference, so one noisy frame does
        // little: 200 with a sample of 300 becomes 210.
        fight.roll_authority += (a - fight.roll_authority) * 0.1f;
      }
    }
  } else {
    // On the first frame, or after a gap of 0.5 s or more, rates and trims start from zero. The
    // learned roll authority is kept.
    fight.pitch_rate = 0;
    fight.yaw_rate = 0;
    fight.roll_rate = 0;
    fight.pitch_trim = 0;
    fight.last_roll_stick = 0;
    fight.yaw_trim = 0;
  }
  fight.last_axes = axes;
  fight.last_axes_time = t;
  fight.rates_valid = true;
}

Stick stick(Dogfight& fight, const std::array<Vec3, 3>& axes, Vec3 velocity, Vec3 direction, Vec3 los_rate,
            float dt) {
  const auto& [r, u, f] = axes;
  const Vec3 d = direction * (1.0f / std::max(len(direction), 1.0e-6f));
  const float dr = base::dot(d, r);
  const float du = base::dot(d, u);
  const float df = base::dot(d, f);
  const float off = std::atan2(hlen(dr, du), df);
  const float off_deg = deg(off);
  const float ep = deg(std::atan2(du, df));
  const float ey = deg(std::atan2(dr, df));
  const float speed = len(velocity);
  // Share of the turn demand by angle off the nose: none up to 4 degrees, half at 10, full from
  // 16.
  const float g = clampf((off_deg - 4.0f) / 12.0f, 0.0f, 1.0f);
  Vec3 n = d - f * df;
  n = n * (1.0f / std::max(len(n), 1.0e-6f));
  // Two demands add up: a pull toward the wanted direction that grows with angle and speed, and
  // the acceleration that turns the velocity at the line-of-sight rate.
  Vec3 acc = n * (std::min(off, 1.5f) * g * 3.0f * speed) + base::cross(los_rate, velocity);
  const float al = len(acc);
  if (al > 90.0f) acc = acc * (90.0f / al);
  // Added after the cap, so a share of lift always points up. Without a turn demand the sum is
  // vertical and the wings level; 90 sideways asks for about 81 degrees of bank.
  acc.y += 14.73f;
  if (off_deg < 16.0f) {
    fight.yaw_trim = clampf(fight.yaw_trim + ey * 1.5f * dt, -20.0f, 20.0f);
  } else {
    fight.yaw_trim *= 1.0f - dt;
  }
  const float phi = wrap180(deg(std::atan2(base::dot(acc, r), base::dot(acc, u))) + fight.yaw_trim);
  const float a = fight.roll_authority > 0 ? fight.roll_authority : 300.0f;
  // Highest roll rate that 0.6 of the authority can still stop within phi. With an authority of
  // 100 and 30 degrees to go it is 60 deg/s, where 4 * phi alone would ask for 120 and overshoot.
  const float rmax = std::sqrt(std::fabs(phi) * 1.2f * a);
  const float wanted_roll = clampf(clampf(4.0f * phi, -150.0f, 150.0f), -rmax, rmax);
  Stick s;
  s.roll = clampf((wanted_roll - fight.roll_rate) / (a * 0.25f), -1.0f, 1.0f);
  fight.last_roll_stick = s.roll;
  // Far off the nose the pull waits for the bank: it fades with the cosine of the remaining roll
  // and is zero beyond 90 degrees, where pulling would lead away.
  const float c = off_deg < 16.0f ? 1.0f : std::max(std::cos(rad(phi)), 0.0f);
  const float q = clampf(clampf(3.0f * ep, -12.0f, 60.0f) * c - deg(base::dot(r, los_rate)), -15.0f, 60.0f);
  const float e = (q - fight.pitch_rate) / (std::max(speed, 40.0f) * 0.27f);
  const float raw = 2.0f * e + fight.pitch_trim;
  // The trim stands still while the stick is at its stop and the error pushes further the same
  // way; otherwise it would wind up and overshoot later.
  if (std::fabs(raw) < 1.0f || sign(raw) != sign(e)) {
    fight.pitch_trim = clampf(fight.pitch_trim + dt * 4.0f * e, -0.5f, 0.9f);
  }
  s.pitch = clampf(raw, -1.0f, 1.0f);
  s.yaw = off_deg < 16.0f ? (deg(base::dot(u, los_rate)) - fight.yaw_rate) * 0.03f + ey * 0.12f : 0.0f;
  s.yaw = clampf(s.yaw, -0.7f, 0.7f);
  s.pitch = finite_or_zero(s.pitch);
  s.roll = finite_or_zero(s.roll);
  s.yaw = finite_or_zero(s.yaw);
  return s;
}

void ahead_views(std::span<const sim::PlayerView> players, const sim::BotView& view, std::array<float, 2> direction,
                 Vec3 position, std::vector<sim::PlayerView>& out) {
  out.clear();
  const float cos65 = std::cos(rad(65.0f));
  const float dl = hlen(direction[0], direction[1]);
  for (const sim::PlayerView& p : players) {
    if (p.team == view.team) {
      out.push_back(p);
      continue;
    }
    const float dx = p.position.x - position.x;
    const float dz = p.position.z - position.z;
    const float d = hlen(dx, dz);
    // Written as negations so that a NaN distance is rejected too. A direction without horizontal
    // length lets no other side through.
    if (!(d > 60.0f) || !(dl > 0)) continue;
    if ((dx * direction[0] + dz * direction[1]) / (d * dl) >= cos65) out.push_back(p);
  }
}

void open_flags(std::span<const bot_api::FlagView> flags, uint64_t first, uint64_t end, const sim::BotView& view,
                std::vector<uint64_t>& out) {
  out.clear();
  for (uint64_t i = first; i < end; ++i) {
    if (i >= flags.size()) base::fail("open_flags: a flag index past the flag list");
    if (flags[i].owner != view.team) out.push_back(i);
  }
}

}  // namespace pilot
