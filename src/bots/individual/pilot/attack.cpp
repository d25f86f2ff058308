// A flying plane's attack: the hand-off to the dogfight, the passes on a Pass order's target point (out to a
// run-in point, in over the target, again), the gun's target choice, the lead, the dive request, the gun, the
// alternate weapons and the bomb release with its best-miss rule. Each piece hands the flight back what it sets.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "bots/individual/pilot/pilot.h"
#include "bots/individual/pilot/pilot_internal.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace pilot {

using namespace detail;

namespace {

// Decides whom a flying plane attacks and when each weapon goes off. dogfight_hand_off reports
// whether the dogfight has written this tick's controls. Otherwise pass_setup (under a Pass order)
// or choose_air_target (without one) fills the Combat record, and attack_aim reads the target
// there without testing has_target, so it must come after them and with a target held. PilotState
// carries the pass leg, the target's track and the trigger times between ticks. The pass record
// ties the two halves together: attack_aim stamps the drop time by which pass_setup ends a run.
inline constexpr float BOMB_G = 14.73f;  // the fall of a dropped bomb [m/s²]

// An empty magazine still counts while spare rounds remain. The sum is taken in 64 bits so that it
// cannot wrap in a narrower type.
bool usable_gun(const sim::SeatView& seat) {
  return std::any_of(seat.parts.begin(), seat.parts.end(), [](const sim::PartView& p) {
    return p.fire_input == IN_FIRE && !p.no_velocity && p.velocity > 0 &&
           (p.endless || static_cast<uint64_t>(p.in_magazine) + p.spare > 0);
  });
}

// The nearest flag held by the bot's side.
std::optional<Vec3> home_flag(PilotState& state, const sim::BotView& view, Vec3 at) {
  if (view.sim) {
    bot_api::flag_views(view, state.flags);
  } else {
    // Without a sim the list is emptied, so flags from an earlier tick cannot be taken for current
    // ones and the result is nullopt.
    state.flags.clear();
  }
  std::optional<Vec3> best;
  float best_d = 0;
  for (const bot_api::FlagView& fl : state.flags) {
    if (fl.owner != view.team) continue;
    const float d = hdist(at, fl.position);
    if (!best || d < best_d) {
      best = fl.position;
      best_d = d;
    }
  }
  return best;
}

const sim::PlayerView* view_of(std::span<const sim::PlayerView> players, sim::PlayerRow p) {
  for (const sim::PlayerView& v : players) {
    if (v.player == p) return &v;
  }
  return nullptr;
}

// The combat area less 600 m on each side: a pass is run in from inside it.
Area allowed_area(const sim::BotView& view) {
  const Area a = combat_area(view);
  return Area{a.x0 + 600.0f, a.z0 + 600.0f, a.x1 - 600.0f, a.z1 - 600.0f};
}

// Tries the present heading first, then turns of growing size to alternate sides, and takes the
// first whose point 900 m from the target lies in the area, so the plane turns as little as it
// can. With no such point it keeps its heading. The 900 m match the distance at which pass_setup
// turns the out leg back in.
std::array<float, 2> run_in_direction(const FlightState& f, Vec3 target, const Area& area) {
  const float l = std::max(hlen(f.velocity.x, f.velocity.z), 1.0f);
  const std::array<float, 2> u{f.velocity.x / l, f.velocity.z / l};
  static constexpr std::array<float, 12> TURNS{0, 30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180};
  for (float t : TURNS) {
    const std::array<float, 2> c = turn(u, t);
    if (area.inside(target.x + 900.0f * c[0], target.z + 900.0f * c[1])) return c;
  }
  return u;
}

}  // namespace

namespace detail {

// With this true, attack_aim steers for the place where the bomb should meet the target and asks
// for no dive.
bool bombing_run(const PilotState& state, const sim::SeatView& seat) {
  return seat.alt_fire == 1 && state.pass.leg == PassTag::In;
}

bool dogfight_hand_off(PilotState& state, const FlightState& f, const PilotContext& c,
                       std::vector<sim::ControlInput>& out) {
  // Low down or with dogfights barred the lock is dropped as well, so a later dogfight has to take
  // a new one and wait out its reaction time again.
  if (!(f.height > 35.0f && state.dogfight_allowed)) {
    state.lock.present = false;
    return false;
  }
  AirOrders orders;
  if (state.order) {
    if (const PlanEngage* e = std::get_if<PlanEngage>(&state.order->plan)) orders.target = e->player;
  }
  // The dogfight gives no lock to a plane with bombs or without a usable gun, so such a plane can
  // only defend itself; a home flag gives it somewhere to run instead of just breaking.
  if (c.seat.alt_fire == 1 || !usable_gun(c.seat)) {
    if (const std::optional<Vec3> home = home_flag(state, c.view, f.position)) {
      orders.has_home = true;
      orders.home = *home;
    }
  }
  // A plane about to leave the combat area runs from a threat back into the area's middle instead of breaking
  // toward the threat's side or making for a home by the edge, both of which took planes out of the area.
  if (const std::optional<std::array<float, 2>> back = back_into_area(c.view, f)) {
    orders.has_home = true;
    orders.home = Vec3{(*back)[0], f.position.y, (*back)[1]};
  }
  orders.avoid_players = state.dogfight_block;
  orders.aim_spread = c.combat.aim_spread;
  orders.reaction = c.combat.reaction_time;
  // Marks where the dogfight's own inputs begin. When it returns false it has pushed nothing, so
  // the list is still as the caller left it.
  const size_t before = out.size();
  if (!dogfight(state.dogfight, state.lock, c.view, c.seat, c.players, c.random, orders, c.player, out)) {
    return false;
  }
  // The dogfight's throttle replaces the body's.
  size_t w = 0;
  // Compacts in place: w never passes i, so no unread entry is overwritten. With before = 2,
  // {throttle, fire, throttle, pitch} becomes {fire, throttle, pitch}; the second throttle stays
  // because it stands at or after the mark.
  for (size_t i = 0; i < out.size(); ++i) {
    if (i < before && out[i].input == IN_THROTTLE) continue;
    out[w++] = out[i];
  }
  out.resize(w);
  if (state.trace_due) {
    say(fmt::format("air t={:.0f} {} h {:.0f} v {:.0f} dogfight lock {}\n", c.view.time, c.player, f.height,
                    f.speed, opt_text(state.lock.present ? std::optional<uint64_t>(state.lock.player.value)
                                                         : std::nullopt)));
  }
  return true;
}

// Returns the x and z to steer for, or nullopt without a Pass order. Clearing the leg in that case
// makes the next Pass order start a fresh pass.
std::optional<std::array<float, 2>> pass_setup(PilotState& state, const FlightState& f, const PilotContext& c) {
  if (!is_pass(state.order)) {
    state.pass.leg = PassTag::None;
    return std::nullopt;
  }
  const double now = c.view.time;
  const Vec3 point = std::get<PlanPass>(state.order->plan).target;
  const bool bombing = c.seat.alt_fire == 1;
  // The pass target: other-side players within 80 m of the point, those in a vehicle first, then the nearest.
  const sim::PlayerView* chosen = nullptr;
  float chosen_d = 0;
  for (const sim::PlayerView& p : c.players) {
    if (p.team == c.view.team) continue;
    const float d = hdist(p.position, point);
    if (!(d < 80.0f)) continue;
    // A player on foot never displaces one in a vehicle: with a soldier 10 m from the point and a
    // vehicle at 70 m, the vehicle is taken whichever comes first.
    if (!chosen || (p.in_vehicle && !chosen->in_vehicle) || (p.in_vehicle == chosen->in_vehicle && d < chosen_d)) {
      chosen = &p;
      chosen_d = d;
    }
  }
  const Vec3 target = chosen ? chosen->position : point;
  const float d = hdist(f.position, target);
  const float off = bearing(target.x - f.position.x, target.z - f.position.z, f.forward.x, f.forward.z);
  const Area area = allowed_area(c.view);
  PassRecord& pass = state.pass;
  bool run_in = false;
  // The record keeps the order's point, not the chosen player's position, so a moving player does
  // not restart the pass. As the point is stored anew each tick, one that drifts in small steps
  // keeps the pass too; a jump of 300 m or more starts another.
  if (pass.leg != PassTag::None && hdist(pass.target, point) < 300.0f) {
    pass.target = point;
    run_in = pass.leg == PassTag::In;
  } else {
    pass.run_start = now;
    pass.drop_time = NEVER;
    pass.target = point;
    pass.best_miss = std::numeric_limits<float>::max();
    pass.lined_up = false;
    // From beyond 630 m there is room to run straight in; from nearer the plane first flies out to
    // gain distance.
    if (d > 630.0f) {
      pass.leg = PassTag::In;
      run_in = true;
    } else {
      pass.leg = PassTag::Out;
      pass.dir = run_in_direction(f, target, area);
    }
  }
  if (pass.leg == PassTag::Out) {
    const double since = now - pass.run_start;
    // The 5 s minimum keeps the leg from flipping back at once when it begins near or beyond the
    // area's edge. After that, leaving the area, 35 s of flight or 900 m of distance turns the
    // plane in.
    if (since > 5.0 && (!area.inside(f.position.x, f.position.z) || since > 35.0 || d > 900.0f)) {
      pass.leg = PassTag::In;
      // The new start time also retires the last run's drop: a drop_time not later than run_start
      // no longer counts as a release.
      pass.run_start = now;
      pass.best_miss = std::numeric_limits<float>::max();
      pass.lined_up = false;
      run_in = true;
    }
  }
  if (run_in) {
    // Stays set for the rest of the run. Until the nose has once come within 30°, a target far off
    // the nose means the plane is still turning in, not that it has flown past.
    if (std::fabs(off) < 30.0f) pass.lined_up = true;
    const bool released = pass.drop_time > pass.run_start;
    const char* reason = nullptr;
    if (d < 120.0f) reason = "over";
    if (!reason && pass.lined_up && std::fabs(off) > 100.0f && d < 400.0f) reason = "behind";
    // The run goes on for 0.6 s after the release before the plane turns away. The reason's text
    // serves the trace alone; that one is set is what ends the run.
    if (released && now - pass.drop_time > 0.6) reason = "dropped";
    if (reason && released) reason = "dropped";
    if (reason) {
      if (air_trace()) {
        say(fmt::format("air t={:.0f} {} run ends: {} at {:.0f} m off {:.0f} h {:.0f}\n", now, c.player, reason, d,
                        off, f.height));
      }
      pass.dir = run_in_direction(f, target, area);
      pass.leg = PassTag::Out;
      pass.run_start = now;
    }
  }
  std::array<float, 2> aim{};
  if (pass.leg == PassTag::In) {
    aim = {target.x, target.z};
    // Publishes the target for attack_aim. target_row is written just for a player, so it may be
    // read only with target_is_player. The distance here is the slant range, unlike the level
    // distance d used for the legs.
    c.combat.has_target = true;
    c.combat.target_is_player = chosen != nullptr;
    if (chosen) c.combat.target_row = chosen->player;
    c.combat.target_point = target;
    c.combat.target_distance = len(target - f.position);
  } else {
    // The point is laid 1000 m ahead of the plane's present position each tick, so it is never
    // reached and the heading holds. Clearing has_target leaves nothing to attack on the way out.
    aim = {f.position.x + 1000.0f * pass.dir[0], f.position.z + 1000.0f * pass.dir[1]};
    c.combat.has_target = false;
  }
  if (state.trace_due) {
    say(fmt::format("air t={:.0f} {} h {:.0f} v {:.0f} pass {} target {:.0f} m off {:.0f} seen {} bombs {}\n", now,
                    c.player, f.height, f.speed, pass_text(pass), d, off, chosen != nullptr, bombing));
  }
  return aim;
}

void choose_air_target(PilotState& state, const FlightState& f, const PilotContext& c) {
  // Under a Pass order the choice made by pass_setup stands. Otherwise the search covers 900 m,
  // far beyond the 420 m at which the gun opens, so the plane can turn in and the reaction time
  // can run out beforehand.
  if (!is_pass(state.order)) {
    const float nl = std::max(hlen(f.forward.x, f.forward.z), 0.001f);
    ahead_views(c.players, c.view, {f.forward.x / nl, f.forward.z / nl}, f.position, state.candidates);
    choose_target(c.combat, c.view, c.random, f.position - Vec3{0, 1.0f, 0}, 900.0f, state.candidates);
  }
  if (c.combat.has_target || !state.trace_due) return;
  uint64_t in_range = 0;
  uint64_t ahead = 0;
  for (const sim::PlayerView& p : c.players) {
    if (p.team != c.view.team && len(p.position - f.position) < 420.0f) in_range += 1;
  }
  for (const sim::PlayerView& p : state.candidates) {
    if (p.team != c.view.team && len(p.position - f.position) < 420.0f) ahead += 1;
  }
  say(fmt::format("air t={:.0f} {} h {:.0f} v {:.0f} no target: enemies in range {}, ahead {}\n", c.view.time,
                  c.player, f.height, f.speed, in_range, ahead));
}

// Returns the turn, dive request and slope, and pushes the triggers into out. The turn stays
// flight_bearing unless a bombing run or a dive replaces it, and wanted changes only with a dive.
AttackAim attack_aim(PilotState& state, const FlightState& f, const PilotContext& c, float flight_bearing,
                     float& wanted, std::vector<sim::ControlInput>& out) {
  const double now = c.view.time;
  const Vec3 t = c.combat.target_point;
  const float dist = c.combat.target_distance;
  // 1. The target's track.
  TargetTrack& track = state.track;
  // A point target never counts as the same one, so its track restarts every tick and its velocity
  // stays zero. A newly chosen player also starts at zero.
  const bool same = track.valid && c.combat.target_is_player && track.player == c.combat.target_row;
  if (same) {
    const double dt = now - track.time;
    // Samples at least 0.2 s apart avoid dividing by a tiny step; between them the last velocity
    // holds. A move of 8 m in 0.25 s gives 32 m/s.
    if (dt >= 0.2) {
      state.target_velocity = (t - track.last) * static_cast<float>(1.0 / dt);
      track.last = t;
      track.time = now;
    }
  } else {
    track = TargetTrack{.valid = true, .player = c.combat.target_row, .last = t, .time = now};
    state.target_velocity = Vec3{};
  }
  const Vec3 tv = state.target_velocity;
  // 2. and 3. Lead, slope and turn.
  const float r = std::min(dist, 420.0f);
  // Leads by the flight time at 500 m/s and takes off the plane's own velocity, which the round
  // carries with it. At 250 m that is 0.5 s: a target crossing at 20 m/s is led by 10 m.
  const Vec3 aim = t + (tv - f.velocity) * (r / 500.0f);
  const float slope = deg(std::atan2(aim.y - f.position.y, hdist(f.position, aim)));
  const float u = bearing(aim.x - f.position.x, aim.z - f.position.z, f.forward.x, f.forward.z);
  // 4. Steering.
  AttackAim result{.turn = flight_bearing, .dive = false, .slope = slope};
  if (bombing_run(state, c.seat)) {
    // Time to fall from level flight, with at least 1 m of height to keep the root real. From 100
    // m up it is about 3.7 s, so a target moving at 10 m/s is met 37 m further on.
    const float fall = std::sqrt(std::max(f.position.y - t.y, 1.0f) * 2.0f / BOMB_G);
    result.turn = bearing(t.x + fall * tv.x - f.position.x, t.z + fall * tv.z - f.position.z, f.forward.x,
                          f.forward.z);
  } else if (f.height > 35.0f) {
    // A dive needs a target less than 55° below the horizon and within 70° of the nose. At 35 m or
    // lower this branch is not reached, and the plane keeps the turn it was given.
    if (slope > -55.0f && std::fabs(u) < 70.0f && now > state.dive_after) {
      result.dive = true;
      wanted = t.y;
      result.turn = u;
    }
  }
  // 5. to 7. The gun.
  const float cone = std::max(deg(std::atan(40.0f / std::max(dist, 1.0f))), 1.5f);
  const bool ready = std::fabs(u) < cone && std::fabs(slope - f.pitch) < cone + 2.0f;
  if (state.trace_due) {
    say(fmt::format("air t={:.0f} {} h {:.0f} v {:.0f} target {:.0f} m turn {:.0f} pitch {:.0f} (slope {:.0f} nose "
                    "{:.0f}) cone {:.1f} ready {:.1f} diving {}\n",
                    now, c.player, f.height, f.speed, dist, u, slope - f.pitch, slope, f.pitch, cone,
                    std::max(c.combat.react_until - now, 0.0), now > state.dive_after));
  }
  // Each tick on target renews a 0.4 s hold, so a brief loss of aim does not break the burst.
  if (ready && dist < 420.0f && now >= c.combat.react_until) state.fire_until = now + 0.4;
  // 8. Airborne target.
  bool airborne = false;
  if (c.combat.target_is_player) {
    if (const sim::PlayerView* p = view_of(c.players, c.combat.target_row)) {
      // More than 12 m above the ground counts as airborne. This lengthens the alternate weapon's
      // reach from 500 to 800 m and rules out bombs.
      airborne = p->in_vehicle && p->position.y - ground_at(c.view, p->position.x, p->position.z) > 12.0f;
    }
  }
  // 9. Alternate fire.
  if (c.seat.alt_fire == 2) {
    if (std::fabs(u) < 8.0f && std::fabs(slope - f.pitch) < 12.0f && dist < (airborne ? 800.0f : 500.0f) &&
        now >= state.alt_ready) {
      push(out, IN_ALT_FIRE, 1.0f);
      state.alt_ready = now + (state.pass.leg == PassTag::In ? 0.5 : 3.0);
    }
  } else if (c.seat.alt_fire == 1 && !airborne && f.position.y - t.y > 30.0f) {
    const float vy = f.velocity.y;
    // The fall from the release down to the target's height, the bomb leaving with the plane's vertical speed (y
    // up): a diving plane's bomb lands sooner, a climbing one's later.
    const float fall = (vy + std::sqrt(29.46f * (f.position.y - t.y) + vy * vy)) / BOMB_G;
    const float ix = f.position.x + f.velocity.x * fall;
    const float iz = f.position.z + f.velocity.z * fall;
    bool friendly = false;
    for (const sim::PlayerView& p : c.players) {
      // A teammate within 40 m of the impact point vetoes the release in every branch below.
      if (p.team == c.view.team && hlen(p.position.x - ix, p.position.z - iz) < 40.0f) friendly = true;
    }
    const float miss = hlen(t.x + tv.x * fall - ix, t.z + tv.z * fall - iz);
    PassRecord& pass = state.pass;
    const bool first_run = pass.leg == PassTag::In && !(pass.drop_time > pass.run_start);
    bool release = false;
    if (first_run) {
      const float previous = pass.best_miss;
      pass.best_miss = std::min(pass.best_miss, miss);
      // The miss has grown more than 2 m past the run's best, so the closest moment has gone by
      // and a best under 50 m is good enough. With a best of 40 m, 43 m releases; with a best of
      // 60 m, 63 m does not. While the miss still shrinks, only one under 25 m releases.
      if (miss > previous + 2.0f) {
        release = !friendly && (miss < 25.0f || previous < 50.0f);
      } else {
        release = !friendly && miss < 25.0f;
      }
    } else {
      release = !friendly && miss < 25.0f;
    }
    if (release) {
      push(out, IN_ALT_FIRE, 1.0f);
      // Ends the first-run rule, so a further bomb in this run needs a miss under 25 m, and starts
      // the 0.6 s after which pass_setup turns the plane away.
      if (first_run) pass.drop_time = now;
    }
  }
  // 10. The gun fires on for its hold.
  if (now < state.fire_until) push(out, IN_FIRE, 1.0f);
  return result;
}

}  // namespace detail

}  // namespace pilot
