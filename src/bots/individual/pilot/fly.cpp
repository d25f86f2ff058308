// The fixed-wing body: whether the plane is airborne, the flight toward its goal with circling, cruise and attack
// heights, the terrain look-ahead, the obstacle probe and the control law that turns pitch, bank and turn targets
// into stick inputs. The ground run, the attack pieces and the VTOL branch live in their own files and run at
// their places in this order.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "bots/api/probes.h"
#include "bots/individual/pilot/pilot.h"
#include "bots/individual/pilot/pilot_internal.h"

namespace pilot {

using namespace detail;

namespace {

inline constexpr float SLOW_MS = 26.0f;  // below: nose down and shallow banks to gain speed

void airborne_update(PilotState& state, const FlightState& f) {
  const float h = f.height;
  const float v = f.speed;
  const float vy = f.velocity.y;
  if (!state.flying && v > 26.0f && vy > 2.0f && h > 8.0f) state.flying = true;
  if (!state.flying && h > 8.0f && v > 15.0f && vy < -2.0f) state.flying = true;
  if (state.flying && h < 4.0f && v < 6.0f) {
    state.flying = false;
    state.takeoff.reset();
    state.vtol.reset();
  }
}

struct LookAhead {
  float climb = 0;                   // the required climb angle A [deg]
  std::optional<float> turn;         // ±45 when a side sweep is lower
};

float sweep(const sim::BotView& view, const FlightState& f, std::array<float, 2> v, float d) {
  static constexpr std::array<float, 6> STEPS{1, 2, 3, 5, 8, 11};
  float best = -std::numeric_limits<float>::infinity();
  for (float k : STEPS) {
    const float g = ground_at(view, f.position.x + k * v[0], f.position.z + k * v[1]);
    const float a = deg(std::atan2(g + 35.0f - f.position.y, d * k));
    best = std::max(best, a);
  }
  return best;
}

LookAhead look_ahead(const sim::BotView& view, const FlightState& f) {
  const std::array<float, 2> v{f.velocity.x, f.velocity.z};
  const float d = std::max(f.speed, 20.0f);
  LookAhead out;
  out.climb = sweep(view, f, v, d);
  if (out.climb > 22.0f) {
    const float r = 1.0f / std::sqrt(2.0f);
    const std::array<float, 2> plus{(v[0] + v[1]) * r, (v[1] - v[0]) * r};
    const std::array<float, 2> minus{(v[0] - v[1]) * r, (v[0] + v[1]) * r};
    const float a_plus = sweep(view, f, plus, d);
    const float a_minus = sweep(view, f, minus, d);
    if (a_plus < out.climb && a_plus < a_minus) {
      out.turn = 45.0f;
      out.climb = a_plus;
    } else if (a_minus < out.climb) {
      out.turn = -45.0f;
      out.climb = a_minus;
    }
  }
  return out;
}

void flight(PilotState& state, const FlightState& f, const PilotContext& c, std::vector<sim::ControlInput>& out) {
  const sim::BotView& view = c.view;
  const double now = view.time;
  // 1. Dogfight and passes.
  if (dogfight_hand_off(state, f, c, out)) return;
  const std::optional<std::array<float, 2>> pass_aim = pass_setup(state, f, c);

  // 2. The goal point.
  const std::array<float, 2> nose{f.forward.x, f.forward.z};
  std::array<float, 2> g = goal(state, view, c.random, {f.position.x, f.position.z}, nose);
  if (pass_aim) g = *pass_aim;
  // A plane on patrol to its flag goal (no order, no override) about to leave the combat area, or outside it,
  // turns back toward its middle, and circles its goal inside the area: a flag by the edge, and the circle around
  // it, took planes out, where the game wears their pilots down. An order's or an override's point is flown to as
  // it is given; a pass keeps to the area by its own run-in rules.
  const bool patrol = !state.order && !state.override_goal;
  const std::optional<std::array<float, 2>> back = patrol ? back_into_area(view, f) : std::nullopt;
  if (back) g = *back;
  if (patrol && !back) g = inside_orbit(view, g);

  // 3. Circling.
  {
    const float dx = g[0] - f.position.x;
    const float dz = g[1] - f.position.z;
    const float d = std::max(hlen(dx, dz), 1.0f);
    const std::array<float, 2> u{dx / d, dz / d};
    const std::array<float, 2> p{-u[1], u[0]};
    const float side = c.player % 2 == 0 ? 1.0f : -1.0f;
    const bool over = is_over(state.order);
    const float dy = over ? state.order->goal.y - f.position.y : 0.0f;
    if (over && dy > 10.0f && d < 15.0f * dy) {
      g = {f.position.x + (d - 500.0f) * u[0] + 500.0f * side * p[0],
           f.position.z + (d - 500.0f) * u[1] + 500.0f * side * p[1]};
    } else if (!over && !pass_aim && !back && d < 300.0f) {
      g = {f.position.x + (d - 250.0f) * u[0] + 250.0f * side * p[0],
           f.position.z + (d - 250.0f) * u[1] + 250.0f * side * p[1]};
    }
  }

  // 4. Bearing to the aim point.
  const float b = bearing(g[0] - f.position.x, g[1] - f.position.z, f.forward.x, f.forward.z);

  // 5. Target choice.
  choose_air_target(state, f, c);

  // 6. Wanted height.
  float wanted = f.ground + 120.0f;
  if (is_over(state.order)) {
    wanted = std::max(wanted, state.order->goal.y);
    if (f.speed > 39.0f && hdist(f.position, state.order->goal) < 350.0f) {
      drop(out, IN_THROTTLE);
      push(out, IN_THROTTLE, 0.0f);
    }
  }
  const bool bombing = bombing_run(state, c.seat);
  if (bombing && c.combat.has_target) {
    wanted = std::max(c.combat.target_point.y + 70.0f, f.ground + 45.0f);
  }

  // 7. Attack aim.
  AttackAim aim{.turn = b};
  if (c.combat.has_target) {
    aim = attack_aim(state, f, c, b, wanted, out);
  } else {
    state.track.valid = false;
    if (now < state.fire_until) push(out, IN_FIRE, 1.0f);
  }
  float turn_cmd = aim.turn;

  // 8. Terrain look-ahead.
  const LookAhead ahead = look_ahead(view, f);
  if (ahead.turn) turn_cmd = *ahead.turn;
  const float climb = ahead.climb;

  // 9. Obstacle probe.
  if (now >= state.next_obstacle) {
    state.next_obstacle = now + 0.2;
    state.obstacle = sight_blocked(view, f.position, f.position + f.velocity * 3.0f);
  }

  // 10. Dive permission.
  const bool diving = aim.dive && !state.obstacle && climb < -3.0f;
  if (c.combat.has_target && !bombing && !diving && std::max(wanted, f.ground + 35.0f) > f.position.y) {
    state.dive_after = now + 6.0;
    wanted = f.ground + 120.0f;
  }

  // 11. Pitch target.
  float pitch_target = 0;
  float bank_limit = 50.0f;
  if (diving) {
    pitch_target = clampf(aim.slope, -45.0f, 20.0f);
  } else {
    pitch_target = clampf((std::max(wanted, f.position.y + std::min(climb, 0.0f)) - f.position.y) * 0.25f, -12.0f, 22.0f);
  }
  if (state.obstacle || climb > 0.0f) pitch_target = std::max(pitch_target, std::min(climb + 6.0f, 35.0f));
  const bool steep = state.obstacle || climb > 15.0f;
  if (steep) pitch_target = std::max(pitch_target, 30.0f);

  // 12. Bank target.
  float bank = -clampf(1.2f * turn_cmd, -bank_limit, bank_limit);
  if (steep) bank = clampf(bank, -20.0f, 20.0f);
  const float low = 1.2f * f.speed + 40.0f;
  if (low > f.height) {
    const float lim = std::max(50.0f * std::max(f.height / low, 0.4f), 20.0f);
    bank = clampf(bank, -lim, lim);
  }

  // 13. to 16. The control law.
  const float vk = 45.0f / std::max(f.speed, 20.0f);
  const float k = clampf(vk * vk, 0.3f, 3.0f);
  const bool slow = f.speed < SLOW_MS;
  const float p_used = slow ? std::min(pitch_target, -8.0f) : pitch_target;
  const float cos_roll = std::cos(rad(f.roll));
  const float s = cos_roll > 0.0f ? (1.0f - std::fabs(cos_roll)) * 8.0f : 0.0f;
  push(out, IN_PITCH, -clampf(k * ((p_used - f.pitch + s) * 0.05f - f.pitch_rate * 0.02f), -1.0f, 1.0f));
  const float b_used = slow ? clampf(bank, -15.0f, 15.0f) : bank;
  push(out, IN_ROLL, clampf(k * (f.roll_rate * 0.006f + (f.roll - b_used) * 0.02f), -1.0f, 1.0f));
  push(out, IN_YAW, clampf(0.03f * turn_cmd, -0.4f, 0.4f));
}

}  // namespace

bool fly(PilotState& state, const sim::BotView& view, const sim::SeatView& seat, std::vector<sim::ControlInput>& out,
         std::span<const sim::PlayerView> players, life::RandomStream& random, Combat& combat,
         const body::BodyWorld& world, uint64_t player) {
  const PilotContext c{.view = view, .seat = seat, .players = players, .random = random, .combat = combat,
                       .player = player};
  keep_room(state);
  state.trace_due = air_trace() && view.time >= state.next_trace;
  struct Due {  // the periodic lines of this tick printed, the next ones a second later
    PilotState& s;
    double now;
    ~Due() {
      if (s.trace_due) s.next_trace = now + 1.0;
      s.trace_due = false;
    }
  } due{state, view.time};
  const FlightState f = flight_state(state, view, seat);
  if (state.vtol_allowed && vtol_branch(state, f, c, out)) return false;
  airborne_update(state, f);
  push(out, IN_THROTTLE, 1.0f);
  if (state.flying) {
    flight(state, f, c, out);
    return false;
  }
  return ground_run(state, f, c, world, out);
}

}  // namespace pilot
