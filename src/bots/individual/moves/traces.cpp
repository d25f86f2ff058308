// The move step's trace lines on standard error ("action t=", "wounded t=", "shot t=", "me t=" with its "sit"
// line) and the move label and way suffix handed to the still trace. Each line is formatted whole and written with
// one call; nothing here is formatted unless its switch is on. Whole metres truncate toward zero (NaN 0, the
// 32-bit extremes beyond the range); debug floats are the shortest text that reads back the same 32-bit float.
#include "bots/individual/moves/moves_internal.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <variant>

#include <fmt/format.h>

#include "bots/api/views.h"
#include "bots/individual/aim.h"
#include "bots/individual/moves/still_trace.h"
#include "bots/plans/move_conditions.h"
#include "sim/env_switches.h"
#include "sim/segment_queries.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {
namespace {

using Out = fmt::memory_buffer;

int32_t whole(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::string debug(float v) { return tactics::float_text(v); }
// Narrows to float first, so times print with float precision, not the double's full digits.
std::string debug(double v) { return tactics::float_text(static_cast<float>(v)); }
const char* boolean(bool b) { return b ? "true" : "false"; }

// v is ignored when not known, so callers may pass whatever the field holds.
std::string some_whole(bool known, float v) { return known ? fmt::format("Some({})", whole(v)) : "None"; }

std::string whole_point(Vec3 p) { return fmt::format("[{}, {}, {}]", whole(p.x), whole(p.y), whole(p.z)); }

// Rounds to the nearest tenth, halves away from zero: 12.34 becomes 123 / 10 = 12.3.
float tenth(float v) { return std::round(v * 10.0f) / 10.0f; }
std::string tenth_point(Vec3 p) {
  return fmt::format("[{}, {}, {}]", debug(tenth(p.x)), debug(tenth(p.y)), debug(tenth(p.z)));
}

// std::visit needs an overload for each kind of plan, so a kind added to FlightPlan fails to
// compile until it gets a text here. Doubled braces in the formats print single ones.
std::string plan_text(const pilot::FlightPlan& plan) {
  struct Printer {
    std::string operator()(const pilot::PlanOver&) const { return "OverLand"; }
    std::string operator()(const pilot::PlanLand&) const { return "Land"; }
    std::string operator()(const pilot::PlanPass& p) const {
      return fmt::format("Pass {{ target: [{}, {}, {}], weapon: {} }}", debug(p.target.x), debug(p.target.y),
                         debug(p.target.z), p.weapon ? fmt::format("Some({})", *p.weapon) : std::string("None"));
    }
    std::string operator()(const pilot::PlanEngage& p) const {
      return fmt::format("Engage {{ player: {} }}", p.player.value);
    }
  };
  return std::visit(Printer{}, plan);
}

// Lists the inputs in the order given, as "[(3, 0.5), (7, -1)]" would show two; no inputs give
// "[]".
std::string axes_text(std::span<const sim::ControlInput> out) {
  Out b;
  b.push_back('[');
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0) fmt::format_to(std::back_inserter(b), ", ");
    fmt::format_to(std::back_inserter(b), "({}, {})", out[i].input, debug(out[i].value));
  }
  b.push_back(']');
  return fmt::to_string(b);
}

void write(const std::string& line) { std::fputs(line.c_str(), stderr); }

// Strictly above, so with a limit of 0 an input present with value 0 counts as not held. Several
// entries for one input are all looked at.
bool holds(std::span<const sim::ControlInput> out, uint64_t input, float above) {
  for (const sim::ControlInput& c : out) {
    if (c.input == input && c.value > above) return true;
  }
  return false;
}

}  // namespace

// The distances and the wounded health mean something only while their known flags are nonzero, so
// each is printed behind its flag and "None" stands for the rest.
std::string action_line(double now, uint64_t player, MoveKind from, MoveKind to, const MoveSituation& s) {
  const std::string wounded = s.wounded_known != 0
                                  ? fmt::format("Some(({}, {}))", whole(s.wounded_m), debug(s.wounded_health))
                                  : std::string("None");
  return fmt::format("action t={:.1f} p={} {} -> {} health {:.2f} enemy {} wounded {} medic {} damaged {}\n", now,
                     player, name(from), name(to), s.health, some_whole(s.has_enemy != 0, s.enemy_m), wounded,
                     some_whole(s.medic_known != 0, s.medic_m), some_whole(s.repair_known != 0, s.repair_m));
}

std::string wounded_line(const Member& m, const sim::BotView& view, const MoveSituation& s) {
  const EnemyMemory& e = m.step_state.enemy;
  // Distance along the ground from the bot to its remembered cover, not the cover's position;
  // sit_line prints the position.
  const std::string cover =
      e.cover ? fmt::format("Some({})", whole(ground_distance(*e.cover, view.position))) : std::string("None");
  return fmt::format(
      "wounded t={:.0f} p={} {} health {:.2f} urgent {} enemy {} since {:.0f} medic {} cover {} break {} inside {}\n",
      view.time, view.player.value, name(m.step_state.kind), view.health, boolean(s.urgent != 0),
      some_whole(s.has_enemy != 0, s.enemy_m), s.since_seen, some_whole(s.medic_known != 0, s.medic_m), cover,
      boolean(m.life.break_contact), boolean(view.seat.has_value()));
}

// One line about the tick's shot: weapon, target, and whether the line of fire is free. Target
// details stay "None" without a target.
std::string shot_line(const Member& m, const sim::BotView& view, std::span<const sim::ControlInput> out) {
  const life::FireState& c = m.life.combat;
  std::string hidden = "None";
  std::string in_vehicle = "None";
  if (c.has_target && view.sim) {
    // Sight is tested twice, from the eye and from 0.4 m below it: "Some((false, true))" means the
    // target is open from the eye but blocked from the lower point.
    const sim::Vec3 low{view.eye.x, view.eye.y - 0.4f, view.eye.z};
    hidden = fmt::format("Some(({}, {}))", boolean(sim::sight_blocked(view.sim->level, view.eye, c.target_point)),
                         boolean(sim::sight_blocked(view.sim->level, low, c.target_point)));
    for (const sim::PlayerView& p : bot_api::player_views(view)) {
      // Stays "None" when the target's row is not among the view's players, which differs from
      // "Some(false)" for a player on foot.
      if (p.player == c.target_row) in_vehicle = fmt::format("Some({})", boolean(p.in_vehicle));
    }
  }
  Out carries;
  carries.push_back('[');
  for (size_t i = 0; i < view.weapons.size(); ++i) {
    if (i > 0) fmt::format_to(std::back_inserter(carries), ", ");
    fmt::format_to(std::back_inserter(carries), "{}", view.weapons[i].name);
  }
  carries.push_back(']');
  const std::string weapon = view.weapon_name ? fmt::format("Some({})", *view.weapon_name) : std::string("None");
  return fmt::format(
      "shot t={:.2f} p={} {} crouched {} weapon {} d {} eye {} pos {} hidden {} cover {} following {} carries {} "
      "target_in_vehicle {} bullets ({}, {})\n",
      view.time, view.player.value, name(m.step_state.kind), boolean(holds(out, life::INPUT_CROUCH, 0.0f)), weapon,
      some_whole(c.has_target, c.target_distance), tenth_point(view.eye), tenth_point(view.position), hidden,
      boolean(m.step_state.enemy.cover_arrival.has_value()), boolean(m.step_state.catch_up), fmt::to_string(carries),
      in_vehicle, view.rounds, view.spare_rounds);
}

// Gathers the bot's whole state into one line: vehicle, role, seat, walk, flight and inputs. Each
// part is built as text first, with "None" where it does not apply, and the arguments at the end
// must keep the order of the placeholders.
std::string me_line(const Member& m, const sim::BotView& view, const MoveOrders& orders,
                    std::span<const sim::ControlInput> out) {
  const life::Life& life = m.life;
  const MoveState& st = m.step_state;
  const double now = view.time;
  std::string own = "None";
  if (life.vehicle.chosen) {
    // A chosen vehicle whose row gives no view prints "None", the same as no choice at all.
    if (const std::optional<bot_api::SoldierView> v = bot_api::soldier_view(view, sim::ObjectRow(life.vehicle.chosen_row))) {
      own = fmt::format("Some(({}, {}))", life.vehicle.chosen_row, whole_point(v->position));
    }
  }
  const std::string seat =
      life.board ? fmt::format("Some(({}, {}))", life.board->row, life.board->point) : std::string("None");
  const std::string inside =
      view.seat ? fmt::format("Some(({}, {}))", view.seat->vehicle.value, view.seat->seat) : std::string("None");
  const std::string gives_up =
      st.ride.leave_request ? fmt::format("Some({})", st.ride.leave_request->value) : std::string("None");
  const std::string go_round =
      st.strafe ? fmt::format("Some(({}, {}))", debug(st.strafe->time), debug(st.strafe->direction)) : "None";
  std::string veh = "None";
  // Only for these two roles is the role's id read as a vehicle row.
  const bool crew = orders.role.tag == bots::RoleTag::Drive || orders.role.tag == bots::RoleTag::Passenger;
  if (crew && view.sim) {
    const sim::ObjectRow row(orders.role.id);
    if (const std::optional<bot_api::SoldierView> v = bot_api::soldier_view(view, row)) {
      Out occupants;
      occupants.push_back('[');
      // Guards the lookup below: a row past the end of the control objects prints an empty "[]".
      if (row.value < view.sim->control_objects.size()) {
        const auto& seats = view.sim->control_objects[row].occupants;
        for (size_t i = 0; i < seats.size(); ++i) {
          if (i > 0) fmt::format_to(std::back_inserter(occupants), ", ");
          // Empty seats are written too, so the place in the list is the seat's index: "[None,
          // Some(4)]" has player 4 in seat 1.
          if (seats[i]) {
            fmt::format_to(std::back_inserter(occupants), "Some({})", seats[i]->value);
          } else {
            fmt::format_to(std::back_inserter(occupants), "None");
          }
        }
      }
      occupants.push_back(']');
      veh = fmt::format("Some(({}, {}, {}, {}))", v->name, whole_point(v->position), whole(v->size),
                        fmt::to_string(occupants));
    }
  }
  // The flag tells Move from the other states that are not Idle, and since is when the state began
  // according to its field.
  const std::string escort = st.ride.stop_and_go.state == StopGo::Idle
                                 ? std::string("None")
                                 : fmt::format("Some(({}, {}))", debug(st.ride.stop_and_go.since),
                                               boolean(st.ride.stop_and_go.state == StopGo::Move));
  const walker::WalkerState& w = life.walker;
  const std::string step =
      w.spot ? fmt::format("Some([{}, {}])", whole((*w.spot)[0]), whole((*w.spot)[1])) : std::string("None");
  // Only the first point of the way is shown; "path" in the line gives how many there are.
  const std::string next =
      w.way.empty() ? std::string("None")
                    : fmt::format("Some({})", whole_point(Vec3{w.way[0][0], w.way[0][1], w.way[0][2]}));
  // The heading is scaled by 100 before truncation, or its parts would nearly all print as 0:
  // 0.707 prints as 70. The last number is the time left until hold_until.
  const std::string run =
      w.hold_until > now ? fmt::format("Some(([{}, {}], {:.1f}))", whole(w.heading[0] * 100.0f),
                                       whole(w.heading[1] * 100.0f), w.hold_until - now)
                         : std::string("None");
  const std::string flight =
      life.pilot.order ? fmt::format("Some(({}, {}))", whole_point(life.pilot.order->goal), plan_text(life.pilot.order->plan))
                       : std::string("None");
  // A stay_until already past prints as a wait of 0.0 instead of a negative time.
  return fmt::format(
      "me t={:.1f} pos {} own vehicle {} {} {} health {:.2f} seat {} inside {} gives_up {} go_round {} veh {} wait "
      "{:.1f} outside {} escort {} step {} path {} next {} run {} flight {} axes {}\n",
      now, whole_point(view.position), own, bots::text(orders.role), name(st.kind), view.health, seat, inside,
      gives_up, go_round, veh, std::max(life.stay_until - now, 0.0), orders.drive_word, escort, step, w.way.size(),
      next, run, flight, axes_text(out));
}

// Indented because it follows the "me" line it belongs to; traces writes the two one after the
// other.
std::string sit_line(const Member& m, const MoveSituation& s) {
  const EnemyMemory& e = m.step_state.enemy;
  return fmt::format("   sit urgent {} enemy {} since {:.1f} no_cover {} medic {} cover {} retreat {}\n",
                     boolean(s.urgent != 0), some_whole(s.has_enemy != 0, s.enemy_m), s.since_seen,
                     boolean(s.cover_blocked != 0), some_whole(s.medic_known != 0, s.medic_m),
                     e.cover ? fmt::format("Some({})", whole_point(*e.cover)) : std::string("None"),
                     e.retreat ? fmt::format("Some({})", whole_point(*e.retreat)) : std::string("None"));
}

// While a threat is held, its source is joined with "+", so the still trace keeps that time apart
// from the plain move.
std::string move_label(const MoveState& state, double now) {
  if (threat_held(state, now)) return fmt::format("{}+{}", name(state.kind), name(state.enemy.threat.source));
  return std::string(name(state.kind));
}

// The first reason that fits wins, so the order matters: a resting walker with an empty way is
// ":rest", not ":nopath", and a queued retry hides the missing way too.
std::string_view way_suffix(const life::Life& life, const sim::BotView& view, std::span<const sim::ControlInput> out) {
  const walker::WalkerState& w = life.walker;
  if (w.wake_at > view.time) return ":rest";
  if (w.retry_goal) return ":queued";
  if (w.way.empty()) return ":nopath";
  for (const sim::ControlInput& c : out) {
    // The absolute value counts turns to either side; exactly 0.5 is not a turn.
    if (c.input == life::INPUT_LOOK_X && std::abs(c.value) > 0.5f) return ":turn";
  }
  return "";
}

// Only reads the member and the view; each line has its own switch, tested first so that a
// switched-off trace costs little.
void traces(Member& m, const sim::BotView& view, const MoveOrders& orders, std::span<const sim::ControlInput> out) {
  const sim::EnvSwitches& env = sim::env_switches();
  const double now = view.time;
  const std::optional<MoveSituation>& s = m.step_state.last_situation;
  // The situation is tested last but before the call, which dereferences it; before a first
  // situation exists no line is written.
  if (env.bots_wounded && view.health < 0.3f && every_second(now) && s) write(wounded_line(m, view, *s));
  // Has no once-a-second limit, so a held trigger writes a line on every call.
  if (env.bots_shot && !view.seat && holds(out, life::INPUT_FIRE, 0.0f)) write(shot_line(m, view, out));
  // Compares against the one chosen player and lets every fifteenth tick through.
  if (env.bots_me && *env.bots_me == view.player.value && std::fmod(tick_number(now), 15.0) == 0.0) {
    write(me_line(m, view, orders, out));
    // The situation follows only while its health is below the member's own medic limit.
    if (s && s->health < m.params.health_medic) write(sit_line(m, *s));
  }
  if (env.fire_trace && m.life.fire_recorder) {
    const walker::WalkerState& w = m.life.walker;
    // Holds a view of the walker's way, not a copy, so it is good only while the way stays
    // unchanged, as it does during the call below.
    const StillWay way{.goal = w.spot, .ahead = w.way, .flight_until = w.hold_until};
    // The label is a temporary string passed as a view; it lives until the call returns, so the
    // trace must not keep that view.
    still_trace(*m.life.fire_recorder, view, move_label(m.step_state, now), out, way_suffix(m.life, view, out), way,
                env.bots_me);
  }
}

}  // namespace moves
