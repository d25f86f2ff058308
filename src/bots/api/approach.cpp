// The approach to a seat, step by step: goal and arrival radius from the seat's entry points, an optional detour
// round the object, then look, throttle and use. The look turns by 0.4 of the angle, as the bots' other steering.
#include "bots/api/approach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/list_room.h"
#include "base/rows.h"
#include "physics/soldier/view.h"
#include "sim/frames.h"
#include "sim/sim.h"

namespace bot_api {
namespace {

using sim::ControlObject;

inline constexpr float DEG_PER_RAD = 57.29578f;

float length(Flat v) { return std::sqrt(v.x * v.x + v.z * v.z); }

const ControlObject& object_at(const sim::Sim& sim, sim::ObjectRow row) {
  if (!sim.control_objects.contains(row)) base::fail("approach: a row that is not a control object");
  return sim.control_objects[row];
}

// The soldier's facing on the ground: where he looks, or where his body points once he is dead.
Flat facing(const ControlObject& s) {
  if (!s.soldier_anim || s.soldier_anim->dead) {
    const sim::Mat3& r = s.mover.body.orientation;
    return Flat{r[6], r[8]};
  }
  const soldier::EyeFrame f = soldier::view_frame(*s.soldier_anim, s.mover.body, 0, 0);
  return Flat{f.axes[6], f.axes[8]};
}

void send_player(const sim::BotView& view, sim::ObjectRow target, uint64_t seat, uint8_t use, bool detour,
                 std::vector<sim::ControlInput>& out) {
  out.clear();
  if (view.sim == nullptr || !view.sim->players.contains(view.player)) {
    base::fail("approach: the view's player row is not a player");
  }
  const std::optional<sim::ObjectRow> soldier = view.sim->players[view.player].soldier;
  if (!soldier) return;
  approach_inputs(*view.sim, *soldier, target, seat, use, detour, out);
}

}  // namespace

std::optional<Flat> detour_point(Flat a, Flat b, Flat c, float size) {
  const Flat f{a.x - b.x, a.z - b.z};
  const Flat e{c.x - b.x, c.z - b.z};
  const float g = length(f);
  const float h = length(e);
  if (g < 0.001f || h < 0.001f) return std::nullopt;
  if (f.x * e.x + f.z * e.z > -0.17f * g * h) return std::nullopt;
  const Flat l{c.x - a.x, c.z - a.z};
  const float m = length(l);
  if (m < 0.001f) return std::nullopt;
  const float wide = 0.8f * size;
  const float r = std::isnan(wide) ? h : std::max(h, wide);
  if (std::fabs(l.z * f.x - l.x * f.z) / m > r) return std::nullopt;
  const float side = f.x * e.z - f.z * e.x >= 0 ? 1.0f : -1.0f;
  const float k = (r + 1.5f) * side / g;
  return Flat{b.x - f.z * k, b.z + f.x * k};
}

void approach_inputs(const sim::Sim& sim, sim::ObjectRow soldier, sim::ObjectRow target, uint64_t seat,
                     uint8_t use, bool detour, std::vector<sim::ControlInput>& out) {
  out.clear();
  const ControlObject& s = object_at(sim, soldier);
  const ControlObject& t = object_at(sim, target);
  const Flat at{s.mover.body.position.x, s.mover.body.position.z};
  const Flat face = facing(s);

  Flat goal{t.mover.body.position.x, t.mover.body.position.z};
  float arrive_sq = ARRIVE_AT_CENTRE_SQ;
  const sim::SeatTemplate* record = nullptr;
  if (!t.removed && !t.mover.inert && !t.seats.empty()) record = &t.seats[seat < t.seats.size() ? seat : 0];
  if (record && !record->entry_points.empty()) {
    float best = std::numeric_limits<float>::infinity();
    for (const sim::SeatEntryPoint& p : record->entry_points) {
      const sim::Vec3 w = sim::multiply(t.mover.body.orientation, p.position) + t.mover.body.position;
      const float d = (w.x - at.x) * (w.x - at.x) + (w.z - at.z) * (w.z - at.z);
      if (!(d < best)) continue;
      best = d;
      goal = Flat{w.x, w.z};
      const float r = std::max(0.7f * p.radius, 1.0f);
      arrive_sq = r * r;
    }
  }
  Flat d{goal.x - at.x, goal.z - at.z};
  const float dist_sq = d.x * d.x + d.z * d.z;
  const bool arrived = arrive_sq > dist_sq;
  if (detour && !arrived) {
    const Flat centre{t.mover.body.position.x, t.mover.body.position.z};
    if (auto side = detour_point(at, centre, goal, t.mover.radius)) d = Flat{side->x - at.x, side->z - at.z};
  }
  const float angle = std::atan2(d.x * face.z - d.z * face.x, face.x * d.x + face.z * d.z) * DEG_PER_RAD;
  // A look of a / 3 would turn the view by the whole angle in one tick, but a walking soldier's body turns with the
  // look as well (by the running state's turn speed), so the whole angle overshoots and the soldier weaves round
  // the entry point; 0.4 of it, as every other steering of the bots turns, settles within a few ticks.
  const float look = std::clamp(angle * LOOK_GAIN / 3.0f, -LOOK_LIMIT, LOOK_LIMIT);
  float throttle = 0;
  float use_value = 0;
  if (arrived) {
    use_value = static_cast<float>(use);
  } else if (!(std::fabs(angle) > TURN_ON_SPOT_DEG)) {
    throttle = d.x * d.x + d.z * d.z < SLOW_WITHIN_SQ ? 0.5f : 1.0f;
  }
  base::ensure_room(out, out.size() + 7);
  out.push_back({INPUT_YAW, 0});
  out.push_back({INPUT_THROTTLE, throttle});
  out.push_back({INPUT_LOOK_X, look});
  out.push_back({INPUT_LOOK_Y, 0});
  out.push_back({INPUT_FIRE, 0});
  out.push_back({INPUT_ACTION, 0});
  out.push_back({INPUT_USE, use_value});
}

void approach(const sim::BotView& view, sim::ObjectRow target, uint64_t seat, uint8_t use,
              std::vector<sim::ControlInput>& out) {
  send_player(view, target, seat, use, false, out);
}

void approach_first(const sim::BotView& view, sim::ObjectRow target, uint8_t use, std::vector<sim::ControlInput>& out) {
  send_player(view, target, 0, use, false, out);
}

void approach_around(const sim::BotView& view, sim::ObjectRow target, uint64_t seat, uint8_t use,
                     std::vector<sim::ControlInput>& out) {
  send_player(view, target, seat, use, true, out);
}

}  // namespace bot_api
