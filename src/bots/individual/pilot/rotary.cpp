// The helicopter and airship bodies. The helicopter flies to its goal 40 m (70 m under an air order) above the
// highest ground along its way, brakes on its speed along the nose where it can still stop, settles onto a fixed
// point, and fights what it meets as a gunship when its seat has a weapon; the airship
// holds a speed, a height and a heading. Both damp their yaw with the heading memory of the pilot state.
#include <algorithm>
#include <cmath>

#include "bots/individual/pilot/pilot.h"
#include "bots/individual/pilot/pilot_internal.h"

namespace pilot {

using namespace detail;

namespace {

// The nose's heading rate in degrees per second from the heading memory, which is updated.
float heading_rate(PilotState& state, double now, Vec3 forward) {
  const float heading = deg(std::atan2(forward.x, forward.z));
  float rate = 0;
  if (state.heading.valid && now > state.heading.time) {
    rate = finite_or_zero(wrap180(heading - state.heading.a) / static_cast<float>(now - state.heading.time));
  }
  state.heading = Memory{.valid = true, .time = now, .a = heading};
  return rate;
}

// The deceleration the braking counts on: 12 degrees nose up give about 2 m/s²; the rest is margin.
constexpr float BRAKE_MPS2 = 1.0f;
// A helicopter braking for a fixed point aims to stop this far short of it, well inside its 25 m of arrival.
constexpr float STOP_SHORT_M = 15.0f;
// Degrees of pitch per m/s by which the helicopter flies faster than its closing speed: enough that the lag of
// holding the braking pitch does not carry it past the point.
constexpr float CLOSING_GAIN = 1.5f;

// The signed horizontal speed along the nose: negative while the helicopter drifts backwards.
float nose_speed(const FlightState& f) {
  const float l = hlen(f.forward.x, f.forward.z);
  if (!(l > 0.001f)) return 0;
  return finite_or_zero((f.velocity.x * f.forward.x + f.velocity.z * f.forward.z) / l);
}

// Whether the pilot's seat has a weapon with rounds left: a helicopter without one has nothing to attack with.
bool armed(const sim::SeatView& seat) {
  return std::any_of(seat.parts.begin(), seat.parts.end(), [](const sim::PartView& p) {
    return p.endless || static_cast<uint64_t>(p.in_magazine) + p.spare > 0;
  });
}

struct Goal {
  Vec3 point{};
  bool fixed = false;
};

Goal fixed_or_patrol(PilotState& state, const sim::BotView& view, life::RandomStream& random, Vec3 at, Vec3 fwd) {
  if (state.order && state.order->hold) return Goal{.point = at, .fixed = true};
  if (is_land(state.order)) return Goal{.point = state.order->goal, .fixed = true};
  const std::array<float, 2> g = goal(state, view, random, {at.x, at.z}, {fwd.x, fwd.z});
  return Goal{.point = Vec3{g[0], at.y, g[1]}, .fixed = false};
}

}  // namespace

void fly_helicopter(PilotState& state, const sim::BotView& view, const sim::SeatView& seat,
                    std::vector<sim::ControlInput>& out, std::span<const sim::PlayerView> players,
                    life::RandomStream& random, Combat& combat, uint64_t) {
  const double now = view.time;
  keep_room(state);
  const FlightState f = flight_state(state, view, seat);
  const Vec3 p = f.position;
  const Goal g = fixed_or_patrol(state, view, random, p, f.forward);
  float j = bearing(g.point.x - p.x, g.point.z - p.z, f.forward.x, f.forward.z);
  const float x = hdist(p, g.point);
  const bool arrived = g.fixed && x < 25.0f;
  const float h = f.height;
  const float floor = (h >= 60.0f && (!g.fixed || !arrived)) ? f.ground : floor_or_ground(view, p.x, p.z, p.y);
  float ref = f.ground;
  if (g.fixed && x < 400.0f) ref = std::max(ref, g.point.y);
  float highest = std::max(f.ground, ref);
  for (float k : {1.0f, 2.0f, 4.0f, 7.0f, 10.0f}) {
    highest = std::max(highest, ground_at(view, p.x + k * f.velocity.x, p.z + k * f.velocity.z));
  }
  for (float m : {40.0f, 80.0f}) {
    highest = std::max(highest, ground_at(view, p.x + m * f.forward.x, p.z + m * f.forward.z));
  }
  choose_target(combat, view, random, p - Vec3{0, 1.0f, 0}, 500.0f, players);
  // Braking works on the speed along the nose, with its sign: pitching up against a backward drift would only
  // speed it up. It starts where the helicopter would still stop short of its goal at that speed, and toward a
  // fixed point it keeps the closing speed that still stops it there, so that it neither overshoots nor hangs
  // still short of the point.
  const float ahead = nose_speed(f);
  const float stopping = ahead > 0 ? ahead * ahead / (2.0f * BRAKE_MPS2) : 0.0f;
  const float short_m = g.fixed ? STOP_SHORT_M : 0.0f;
  const float closing = g.fixed ? std::sqrt(2.0f * BRAKE_MPS2 * std::max(x - STOP_SHORT_M, 0.0f)) : 0.0f;
  bool near = x < std::max(g.fixed ? 60.0f : 120.0f, short_m + stopping);
  if (arrived) j = 0;
  bool gunship = false;
  float gun_pitch = 0;
  // An unarmed helicopter (a transport) flies on to its goal: turned toward its target and braking over it, it
  // hung over the enemy for minutes with nothing to fire.
  if (!g.fixed && combat.has_target && armed(seat)) {
    const Vec3 t = combat.target_point;
    const float n = bearing(t.x - p.x, t.z - p.z, f.forward.x, f.forward.z);
    const float d = combat.target_distance;
    const float e = deg(std::atan2(t.y - p.y, hdist(p, t)));
    j = n;
    near = d < 200.0f;
    if (state.order_given) {
      near = d < 250.0f;
      gun_pitch = clampf(e, -25.0f, 5.0f);
      gunship = true;
      if (std::fabs(n) < 8.0f && d < 350.0f && std::fabs(e - f.pitch) < 12.0f && now >= combat.react_until) {
        state.fire_until = now + 0.4;
        bool in_vehicle = false;
        for (const sim::PlayerView& v : players) {
          if (combat.target_is_player && v.player == combat.target_row) in_vehicle = v.in_vehicle;
        }
        if (in_vehicle && now >= state.alt_ready) {
          push(out, IN_ALT_FIRE, 1.0f);
          state.alt_ready = now + 1.5;
        }
      }
    } else if (std::fabs(n) < 6.0f && d < 420.0f && std::fabs(e - f.pitch) < 25.0f && now >= combat.react_until) {
      state.fire_until = now + 0.3;
    }
  }
  if (now < state.fire_until) push(out, IN_FIRE, 1.0f);
  const float wanted = arrived ? floor : highest + (state.order_given ? 70.0f : 40.0f);
  push(out, IN_THROTTLE,
       clampf((clampf(0.35f * (wanted - p.y), -5.0f, 12.0f) - f.velocity.y) * 0.25f, -1.0f, 1.0f));
  const float s = hlen(f.velocity.x, f.velocity.z);
  const bool low = !arrived && p.y - floor < 12.0f;
  float pitch_target = 0;
  if (arrived) {
    pitch_target = clampf(0.8f * ahead, -4.0f, 12.0f);
  } else if (low || std::fabs(j) > 40.0f || f.velocity.y < -6.0f) {
    pitch_target = 0;
  } else if (gunship && s < 6.0f && near) {
    pitch_target = gun_pitch;
  } else if (near && g.fixed) {
    pitch_target = clampf(CLOSING_GAIN * (ahead - closing), -4.0f, 12.0f);
  } else if (near) {
    pitch_target = clampf(0.5f * ahead, 0.0f, 12.0f);
  } else {
    pitch_target = s < 35.0f ? -12.0f : -2.0f;
  }
  const float roll_target = low ? 0.0f : -clampf(0.35f * j, -18.0f, 18.0f);
  const float rate = heading_rate(state, now, f.forward);
  push(out, IN_PITCH, -clampf(f.pitch_rate * -0.03f + (pitch_target - f.pitch) * 0.04f, -1.0f, 1.0f));
  push(out, IN_ROLL, clampf(f.roll_rate * 0.02f + (f.roll - roll_target) * 0.03f, -1.0f, 1.0f));
  push(out, IN_YAW, clampf(j / 50.0f - rate / 40.0f, -1.0f, 1.0f));
}

void fly_airship(PilotState& state, const sim::BotView& view, const sim::SeatView& seat,
                 std::vector<sim::ControlInput>& out, life::RandomStream& random, uint64_t) {
  const double now = view.time;
  keep_room(state);
  const Vec3 p = seat.position;
  const Vec3 v = seat.velocity;
  const Vec3 fwd{seat.rotation[6], seat.rotation[7], seat.rotation[8]};
  Goal g;
  if ((state.order && state.order->hold) || is_land(state.order)) {
    g = fixed_or_patrol(state, view, random, p, fwd);
  } else {
    const std::optional<std::array<float, 2>> kept = state.override_goal;
    state.override_goal.reset();
    g = fixed_or_patrol(state, view, random, p, fwd);
    state.override_goal = kept;
  }
  const float k = hdist(p, g.point);
  const bool arrived = g.fixed && k < 8.0f;
  const float a = arrived ? 0.0f : bearing(g.point.x - p.x, g.point.z - p.z, fwd.x, fwd.z);
  const float ground = ground_at(view, p.x, p.z);
  const float floor = (arrived || p.y - ground < 60.0f) ? floor_or_ground(view, p.x, p.z, p.y) : ground;
  const float b = base::dot(v, fwd);
  float speed_target = 0;
  float height_target = 0;
  if (arrived) {
    height_target = g.fixed ? std::max(floor, g.point.y) : floor;
  } else {
    float top = ground;
    for (float s : {2.0f, 5.0f, 10.0f}) top = std::max(top, ground_at(view, p.x + s * v.x, p.z + s * v.z));
    top = std::max(top, g.fixed ? g.point.y : p.y - 25.0f);
    speed_target = g.fixed ? std::min(0.25f * k, 45.0f) : 45.0f;
    if (std::fabs(a) > 40.0f) speed_target = 3.0f;
    const float nl = std::max(hlen(fwd.x, fwd.z), 0.001f);
    const std::array<float, 2> n{fwd.x / nl, fwd.z / nl};
    const float reach = std::max(4.0f * std::max(b, 0.0f), 30.0f) + 14.0f;
    const Vec3 from{p.x + 14.0f * n[0], p.y, p.z + 14.0f * n[1]};
    const Vec3 to{p.x + reach * n[0], p.y, p.z + reach * n[1]};
    if (sight_blocked(view, from, to)) {
      speed_target = std::min(speed_target, 2.0f);
      height_target = std::max(top + 25.0f, p.y + 15.0f);
    } else {
      height_target = top + 25.0f;
    }
  }
  push(out, IN_THROTTLE, clampf((speed_target - b) * 0.2f, -1.0f, 1.0f));
  const float q = clampf(0.3f * (height_target - p.y), arrived ? -3.0f : -6.0f, 10.0f);
  push(out, IN_PITCH, clampf(-0.3f * (q - v.y), -1.0f, 1.0f));
  const float rate = heading_rate(state, now, fwd);
  push(out, IN_YAW, clampf(a / 30.0f - rate / 20.0f, -1.0f, 1.0f));
}

}  // namespace pilot
