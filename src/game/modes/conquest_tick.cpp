// Control points step in list order; a timer counts down only while above zero, and the owner changes on the
// first tick that finds it at or below zero. The ticket bleed counts in 64 bits: a count-down far below zero
// takes several tickets at once, a rate that is no finite positive number takes none.
#include "game/modes/conquest_tick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/list_room.h"
#include "game/modes/conquest_setup.h"

namespace conquest {
namespace {

bool may_change(const sim::ControlPointState& p, sim::Side e) {
  return p.only_takeable_by_team == sim::Side::None || p.only_takeable_by_team == e;
}

void reset_timers(sim::ControlPointState& p) {
  p.get_timer = p.time_to_get_control;
  p.lose_timer = p.time_to_lose_control;
}

float distance(sim::Vec3 a, sim::Vec3 b) {
  const sim::Vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The point is being lost to `e` (None when nobody intrudes): the lose timer runs, and the owner goes once it has
// run out.
PointStep losing(sim::ControlPointState& p, float dt, sim::Side e, std::map<int64_t, sim::SpawnGroup>& groups,
                 std::vector<sim::SpawnerSwitch>& changes) {
  if (!may_change(p, e)) return {};
  if (p.lose_timer > 0) {
    p.state = sim::PointState::BeingLost;
    p.lose_timer -= dt;
    set_point_active(p, !p.disable_when_losing_control, groups, changes);
    return {};
  }
  if (p.state != sim::PointState::BeingLost) return {};
  const sim::Side previous = p.owner;
  p.state = sim::PointState::Lost;
  if (!p.unable_to_change_team) p.owner = sim::Side::None;
  set_point_active(p, false, groups, changes);
  return {PointOutcome::Lost, previous};
}

void held(sim::ControlPointState& p, bool active, std::map<int64_t, sim::SpawnGroup>& groups,
          std::vector<sim::SpawnerSwitch>& changes) {
  p.state = sim::PointState::Held;
  reset_timers(p);
  set_point_active(p, active, groups, changes);
}

struct BleedRule {
  bool decrease = false;  // false: the count-down is reset and no ticket goes
  float step = 0;         // seconds taken off the count-down
  float rate = 0;         // tickets a minute when it expires
};

BleedRule bleed_rule(const sim::ConquestState& c, size_t t, bool full, bool has_group, bool lost, uint32_t held_o,
                     float dt) {
  const float scaled_step = static_cast<float>(held_o) * dt / 100.0f;
  if (!has_group && (full || lost)) return {true, dt, c.ticket_loss_at_end_per_min};
  if (held_o < 100) return {};
  return {true, full ? dt : scaled_step, c.ticket_loss_per_min[t]};
}

}  // namespace

PointStep step_control_point(sim::ControlPointState& p, float dt, std::span<const Unit> units,
                             std::map<int64_t, sim::SpawnGroup>& groups, std::vector<sim::SpawnerSwitch>& changes) {
  bool defended = false;
  std::optional<sim::Side> intruder;
  int64_t intruders = 0;
  for (const Unit& u : units) {
    if (distance(u.position, p.position) > p.radius) continue;
    if (u.team == p.owner) {
      defended = true;
      continue;
    }
    if (intruder && *intruder != u.team) return {};  // two foreign sides inside: the point freezes
    intruder = u.team;
    ++intruders;
  }

  if (defended) {
    if (!intruder) {
      held(p, true, groups, changes);
    } else if (p.lose_control_when_enemy_close) {
      return losing(p, dt, *intruder, groups, changes);
    } else {
      held(p, !p.disable_if_enemy_inside_radius, groups, changes);
    }
    return {};
  }

  if (intruder) {
    const sim::Side e = *intruder;
    if (p.owner != sim::Side::None) return losing(p, dt, e, groups, changes);
    if ((p.capturing_team != sim::Side::None && e != p.capturing_team) || intruders < p.min_nr_to_take_control) {
      p.capturing_team = sim::Side::None;
      reset_timers(p);
      return {};
    }
    if (!may_change(p, e)) return {};
    if (p.get_timer > 0) {
      p.state = sim::PointState::BeingTaken;
      p.capturing_team = e;
      p.get_timer -= dt;
      return {};
    }
    p.state = sim::PointState::Held;
    reset_timers(p);
    if (!p.unable_to_change_team) p.owner = e;
    set_point_active(p, true, groups, changes);
    return {PointOutcome::Captured, p.owner};
  }

  if (p.owner == sim::Side::None) {
    p.capturing_team = sim::Side::None;
    reset_timers(p);
  } else if (p.lose_control_when_not_close) {
    return losing(p, dt, sim::Side::None, groups, changes);
  } else {
    held(p, true, groups, changes);
  }
  return {};
}

void bleed_tickets(sim::ConquestState& c, float dt, std::span<const Unit> units) {
  const auto has_group = [&c](sim::Side t) {
    return std::any_of(c.spawn_groups.begin(), c.spawn_groups.end(),
                       [t](const auto& g) { return g.second.team == t && g.second.spawn_point_count > 0; });
  };
  const auto can_regain = [&c](sim::Side t) {
    return std::any_of(c.spawn_groups.begin(), c.spawn_groups.end(), [t](const auto& g) {
      return g.second.team != t && g.second.spawn_point_count > 0 && g.second.enable_to_change_team;
    });
  };
  const auto present = [units](sim::Side t) {
    return std::any_of(units.begin(), units.end(), [t](const Unit& u) { return u.team == t; });
  };
  const auto held_by = [&c](sim::Side o) {
    uint32_t sum = 0;
    for (const sim::ControlPointState& p : c.control_points) {
      if (p.owner == o) sum += o == sim::Side::One ? p.area_value_team1 : p.area_value_team2;
    }
    return sum;
  };
  const bool both_have_groups = has_group(sim::Side::One) && has_group(sim::Side::Two);

  for (const sim::Side t : {sim::Side::Two, sim::Side::One}) {
    const sim::Side o = t == sim::Side::One ? sim::Side::Two : sim::Side::One;
    const size_t i = t == sim::Side::One ? 0 : 1;
    const bool full = both_have_groups || !present(t);
    const bool group = has_group(t);
    const BleedRule rule = bleed_rule(c, i, full, group, !group && !can_regain(t), held_by(o), dt);
    if (!rule.decrease) {
      c.ticket_countdown[i] = static_cast<float>(ticket_interval(c, c.ticket_loss_per_min[i]));
      continue;
    }
    c.ticket_countdown[i] -= rule.step;
    if (!(c.ticket_countdown[i] < 0)) continue;
    const double interval = ticket_interval(c, rule.rate);
    if (std::isinf(interval)) {
      c.ticket_countdown[i] = static_cast<float>(interval);  // this rate takes nothing
      continue;
    }
    // Whole intervals overdue, plus the one that just ran out; saturated well inside 64 bits.
    const double overdue = std::floor(-static_cast<double>(c.ticket_countdown[i]) / interval);
    const int64_t k = static_cast<int64_t>(std::min(overdue, 4.0e18)) + 1;
    const int64_t left = c.tickets_left[i];
    const int64_t after = std::max<int64_t>(left - k, 0);
    c.tickets_left[i] = static_cast<int32_t>(std::min(left, after));
    const double next = static_cast<double>(c.ticket_countdown[i]) + static_cast<double>(k) * interval;
    c.ticket_countdown[i] = static_cast<float>(next < 0 ? interval : next);  // past the saturation: start over
  }
}

const std::vector<sim::SpawnerSwitch>& tick(sim::ConquestState& state, uint64_t tick_counter, float dt,
                                            std::span<const Unit> units) {
  std::vector<sim::SpawnerSwitch>& changes = state.switches;
  changes.clear();
  base::ensure_room(changes, state.control_points.size());  // a point switches its spawner at most once a tick
  // The round's capture events have room for every point changing hands in this tick from the round's first
  // tick on (the list keeps its room across rounds), so that the first captures, perhaps minutes into the round,
  // take no allocation, and a long round's record grows only now and then, ahead of need.
  base::ensure_room(state.events, state.events.size() + state.control_points.size());
  for (size_t i = 0; i < state.control_points.size(); ++i) {
    const PointStep step = step_control_point(state.control_points[i], dt, units, state.spawn_groups, changes);
    if (step.outcome == PointOutcome::None) continue;
    state.events.push_back(sim::CaptureEvent{
        .tick = tick_counter,
        .point = i,
        .kind = step.outcome == PointOutcome::Captured ? sim::CaptureKind::Captured : sim::CaptureKind::Lost,
        .team = step.team});
  }
  if (state.tickets_active) bleed_tickets(state, dt, units);
  return changes;
}

}  // namespace conquest
