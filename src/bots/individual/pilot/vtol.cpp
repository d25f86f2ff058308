// The vertical take-off of a plane with a lifting engine: rise, slide out from under roofs and away from other
// aircraft, climb clear of the terrain ahead, then hang as a hovering gunship or go into forward flight. The
// machine's state is the pilot state's VtolRun, written back every tick; a failed take-off is left to the ground
// run. Also the way-out planner and the hover attitude control.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "bots/individual/pilot/pilot.h"
#include "bots/individual/pilot/pilot_internal.h"
#include "sim/sim.h"

namespace pilot {

using namespace detail;

namespace {

// Compared with probes 60 m long; the half metre of slack lets a ray that comes back slightly
// short still pass as clear.
inline constexpr float OPEN_SKY_M = 59.5f;  // a 60 m free column upward counts as open sky
inline constexpr float LIFT_CATCHES_SINK_MS = 4.0f;  // the lift, given again at this sink, stops it within a metre

// Refills the state's shared object list, so a caller must run it before reading `objects`.
// Without a Sim the list is emptied, and the planner then relies on its ray probes alone.
void objects_of(PilotState& state, const sim::BotView& view) {
  if (view.sim) {
    bot_api::soldier_views(view, 0, view.sim->control_objects.size(), state.objects);
  } else {
    state.objects.clear();
  }
}

// On-off lift that judges by the height 0.8 s ahead. With top at 50 m, an aircraft at 46 m
// climbing at 4 m/s will be at 49.2 and gets the lift; climbing at 6 m/s it will be at 50.8 and
// gets 0, so its momentum does not carry it far over.
void lift_below(std::vector<sim::ControlInput>& out, const FlightState& f, float lift, float top) {
  push(out, IN_THROTTLE, f.position.y + 0.8f * f.velocity.y < top ? lift : 0.0f);
}

// The lift jet's thrust follows its throttle only over a second and more. Let go for as long as the look ahead
// stays over the wanted height, it let a hanging aircraft high over that height fall freely, and the sink it had
// when the look ahead met the height carried it 20 to 30 m under it before the thrust was back. The hover holds
// the lift while the aircraft sinks faster than the lift can catch in time.
void hover_lift_below(std::vector<sim::ControlInput>& out, const FlightState& f, float lift, float wanted) {
  // At 80 m with 50 m wanted and a sink of 5 m/s the look ahead gives 76, so lift_below alone
  // would still send 0; this branch sends the lift.
  if (f.velocity.y < -LIFT_CATCHES_SINK_MS) {
    push(out, IN_THROTTLE, lift);
  } else {
    lift_below(out, f, lift, wanted);
  }
}

void event(const PilotContext& c, const FlightState& f, const VtolRun& run, std::string_view label) {
  if (!air_trace()) return;
  say(fmt::format("air t={:.0f} {} vtol {} {} h {:.1f} v {:.0f}\n", c.view.time, c.player, label, c.seat.name,
                  f.position.y - run.start_y, f.speed));
}

}  // namespace

// Turns the horizontal velocity error into tilt. Positive pitch input lowers the nose, and roll is
// positive with the right wing up, so a bank to the right is a negative roll; that is why roll is
// added to the wanted bank phi and not subtracted. The rate terms damp the swing.
void hover_attitude(Vec3 forward, Vec3 right, Vec3 velocity, float lift, float pitch, float pitch_rate, float roll,
                    float roll_rate, std::array<float, 2> direction, float speed,
                    std::vector<sim::ControlInput>& out) {
  const float ex = speed * direction[0] - velocity.x;
  const float ez = speed * direction[1] - velocity.z;
  // Dividing by the horizontal length keeps the error in m/s when the nose or wing is tilted; the
  // 0.001 floor prevents a division by zero when the axis points straight up or down.
  const float ef = (ex * forward.x + ez * forward.z) / std::max(hlen(forward.x, forward.z), 0.001f);
  const float er = (ex * right.x + ez * right.z) / std::max(hlen(right.x, right.z), 0.001f);
  // With positive lift the error drives the input directly, which balances at 5 degrees of tilt
  // per m/s with no limit on the angle itself. Otherwise the wanted tilt is 1.5 degrees per m/s,
  // held to 10: level and 4 m/s short along the nose, theta is -6 and the pitch input 0.36.
  if (lift > 0) {
    push(out, IN_PITCH, clampf(0.3f * ef + 0.06f * pitch + 0.03f * pitch_rate, -1.0f, 1.0f));
    push(out, IN_ROLL, clampf(0.3f * er + 0.06f * roll + 0.02f * roll_rate, -1.0f, 1.0f));
  } else {
    const float theta = clampf(-1.5f * ef, -10.0f, 10.0f);
    const float phi = clampf(1.5f * er, -10.0f, 10.0f);
    push(out, IN_PITCH, -clampf(0.06f * (theta - pitch) - 0.03f * pitch_rate, -1.0f, 1.0f));
    push(out, IN_ROLL, clampf(0.06f * (phi + roll) + 0.02f * roll_rate, -1.0f, 1.0f));
  }
}

void vtol_note(const sim::BotView& view, const sim::SeatView& seat, uint64_t player, float height, float speed) {
  if (!air_trace()) return;
  say(fmt::format("air t={:.0f} {} vtol {} {} h {:.1f} v {:.0f}\n", view.time, player, "go", seat.name, height,
                  speed));
}

// Tries 16 headings, 22.5 degrees apart starting at the nose, at the given height. It prefers the
// nearest spot under open sky, then the heading with the most room, then a wait of 3 s, and gives
// up when nothing is found from the sixth attempt on. `leg` is the number of slides already made.
Manoeuvre plan_out(PilotState& state, const sim::BotView& view, const sim::SeatView& seat, float height, uint8_t leg,
                   uint8_t& attempts) {
  // Counted on every call, also when a way is found; capped at 255 so that the byte cannot wrap to
  // 0 and restart the count.
  attempts = static_cast<uint8_t>(std::min(attempts + 1, 255));
  const Vec3 p = seat.position;
  const Vec3 fwd{seat.rotation[6], seat.rotation[7], seat.rotation[8]};
  const float nl = std::max(hlen(fwd.x, fwd.z), 0.001f);
  const std::array<float, 2> n{fwd.x / nl, fwd.z / nl};
  const float hs = half_span(view, seat);
  const float vh = hlen(seat.velocity.x, seat.velocity.z);
  objects_of(state, view);
  std::optional<std::array<float, 2>> best;
  float best_r = 0;
  std::optional<std::array<float, 2>> sky;
  float sky_q = 0;
  float sky_dev = 0;
  for (int i = 0; i < 16; ++i) {
    const float w = 22.5f * static_cast<float>(i);
    const std::array<float, 2> h = turn(n, w);
    const std::array<float, 2> side{-h[1], h[0]};
    float room = 150.0f;
    // Three parallel rays, at the centre and at half a span to each side, so the room is what the
    // whole width of the aircraft can pass through.
    for (float o : {-hs, 0.0f, hs}) {
      const Vec3 from{p.x + o * side[0], height, p.z + o * side[1]};
      room = std::min(room, free_distance(view, from, Vec3{from.x + 150.0f * h[0], height, from.z + 150.0f * h[1]}));
    }
    // Objects narrow the room as well. One of size 10 that is 40 m along the heading cuts it to 35
    // m, if it lies within half a span plus 5 m of the line and reaches up to near the slide
    // height. Objects of 25 m and more are left out, as is the aircraft itself, and sizes above 15
    // count as 15.
    for (const bot_api::SoldierView& o : state.objects) {
      if (o.row == seat.vehicle || !(o.size < 25.0f)) continue;
      const float dx = o.position.x - p.x;
      const float dz = o.position.z - p.z;
      const float a = dx * h[0] + dz * h[1];
      const float l = std::fabs(dx * side[0] + dz * side[1]);
      const float r = std::min(o.size, 15.0f);
      if (a > 0 && a < room && hs + 0.5f * r > l && height - 2.0f < 0.4f * r + o.position.y) room = a - 0.5f * r;
    }
    if (vtol_fine()) {
      say(fmt::format("vtol way {} at {:.0f},{:.0f},{:.0f} way {} dir {:.2f},{:.2f} room {:.1f}\n", seat.name, p.x,
                      height, p.z, i, h[0], h[1], room));
    }
    // Above 1 m/s, a heading more than about 134 degrees off the present drift is refused for the
    // roomiest way, since the aircraft would first have to stop. The open-sky choice does not use
    // this test.
    const bool against = vh > 1.0f && h[0] * seat.velocity.x + h[1] * seat.velocity.z < -0.7f * vh;
    // At least 16 m, because the slide ends 8 m before the obstacle and so still covers 8 m. The
    // strict comparison keeps the earlier heading on a tie: with 150 m free all round, the nose
    // heading stays.
    if (room >= 16.0f && !against && (!best || room > best_r)) {
      best = h;
      best_r = room;
    }
    if (room > 8.0f) {
      // Looks up from points 8 m apart, short of the obstacle: a room of 20 m gives 8 and 16. The
      // first open column settles this heading, as later ones are farther away.
      for (float q = 8.0f; q < room; q += 8.0f) {
        const Vec3 at{p.x + q * h[0], height, p.z + q * h[1]};
        if (free_distance(view, at, Vec3{at.x, height + 60.0f, at.z}) >= OPEN_SKY_M) {
          // The turn from the nose whichever way round: heading 15 is at 337.5 degrees, so it
          // counts as 22.5. Between equally near openings the smaller turn wins.
          const float dev = std::min(w, 360.0f - w);
          if (!sky || q < sky_q || (q == sky_q && dev < sky_dev)) {
            sky = h;
            sky_q = q;
            sky_dev = dev;
          }
          break;
        }
      }
    }
  }
  // At most three slides in a row. A slide to open sky has no length, since the open-sky test in
  // take_off ends it; a slide into room has one, so 30 m of room gives 22 m.
  if (leg < 3) {
    const uint8_t next = static_cast<uint8_t>(leg + 1);
    if (sky) return ManOut{.dir = *sky, .until = std::nullopt, .leg = next};
    if (best) return ManOut{.dir = *best, .until = best_r - 8.0f, .leg = next};
  }
  if (attempts >= 6) return ManFailed{};
  return ManHold{.until = view.time + 3.0};
}

namespace {

// Plans at the height the rise aimed for and restarts the leg's bookkeeping. Without the new
// origin and clock, the next slide would measure its progress from the old start and could count
// as stuck at once.
void replan(PilotState& state, VtolRun& run, const PilotContext& c, const FlightState& f, uint8_t leg) {
  run.manoeuvre = plan_out(state, c.view, c.seat, run.start_y + run.rise_step, leg, run.attempts);
  run.leg_x = f.position.x;
  run.leg_z = f.position.z;
  run.progress = 0;
  run.clock = c.view.time;
  run.waiting_since.reset();
}

// Whether another aircraft is in the way of the slide. Just those with a lower row than the own
// vehicle count, so of two aircraft blocking each other one waits and the other goes on.
bool blocked_by_aircraft(PilotState& state, const PilotContext& c, const FlightState& f, std::array<float, 2> dir,
                         float hs) {
  objects_of(state, c.view);
  const std::array<float, 2> side{-dir[1], dir[0]};
  for (const bot_api::SoldierView& o : state.objects) {
    if (!(o.row < c.seat.vehicle) || o.free || o.still || !craft::flies(o.kind)) continue;
    const float dx = o.position.x - f.position.x;
    const float dz = o.position.z - f.position.z;
    const float a = dx * dir[0] + dz * dir[1];
    const float l = std::fabs(dx * side[0] + dz * side[1]);
    const float r = std::min(o.size, 15.0f);
    // A box from the other's radius behind to 10 m beyond it ahead. With size 12 and a half span
    // of 6 it blocks from 12 m behind to 22 m ahead, within 18 m to the side and 18 m in height.
    if (-r < a && a < r + 10.0f && l < hs + r && std::fabs(o.position.y - f.position.y) < r + 6.0f) return true;
  }
  return false;
}

// Runs one tick of the take-off. The first call creates the run and flies its first step in the
// same tick; later, a step that changes the manoeuvre has already given its inputs, so the new one
// starts with the next tick. The lift value must not be 0, which vtol_branch ensures.
void take_off(PilotState& state, const FlightState& f, const PilotContext& c, std::vector<sim::ControlInput>& out) {
  const sim::BotView& view = c.view;
  const double now = view.time;
  const Vec3 p = f.position;
  const float lift = c.seat.drive_sign;
  const float hs = half_span(view, c.seat);
  if (!state.vtol) {
    // The ray starts 1 m above the aircraft's position. Under open sky the rise and the slide are
    // skipped and the climb starts at once.
    const float overhead = free_distance(view, Vec3{p.x, p.y + 1.0f, p.z}, Vec3{p.x, p.y + 61.0f, p.z});
    const Manoeuvre m = overhead >= OPEN_SKY_M ? Manoeuvre{ManClimb{.dir = {f.forward.x, f.forward.z}}}
                                               : Manoeuvre{ManRise{}};
    if (air_trace()) {
      say(fmt::format("air t={:.0f} {} vtol start {} #{} at {:.0f},{:.0f},{:.0f} overhead {:.1f} m, half span "
                      "{:.1f}: {}\n",
                      now, c.player, c.seat.name, c.seat.vehicle.value, p.x, p.y, p.z, overhead, hs,
                      manoeuvre_text(m)));
    }
    const std::optional<float> below = floor_below(view, p.x, p.z, p.y);
    // The rise takes half the free height within 1.5 to 5 m, so 6 m overhead gives a rise of 3 m.
    // The clearance is how high the aircraft's position sits over the floor while parked; the
    // slide adds it to each floor it finds.
    state.vtol = VtolRun{.manoeuvre = m,
                         .leg_x = p.x,
                         .leg_z = p.z,
                         .clock = now,
                         .next_check = 0,
                         .start_y = p.y,
                         .rise_step = clampf(0.5f * overhead, 1.5f, 5.0f),
                         .hover_floor = p.y,
                         .clearance = below ? clampf(p.y - *below, 0.0f, 4.0f) : 0.0f};
  }
  VtolRun& run = *state.vtol;
  const float s_top = run.start_y + run.rise_step;
  const auto attitude = [&](std::array<float, 2> dir, float speed) {
    hover_attitude(f.forward, f.right, f.velocity, lift, f.pitch, f.pitch_rate, f.roll, f.roll_rate, dir, speed, out);
  };
  if (std::holds_alternative<ManRise>(run.manoeuvre)) {
    lift_below(out, f, lift, s_top);
    attitude({0, 0}, 0);
    // Half a metre short counts as risen, because the lift is cut before the top is reached. The
    // clock still holds the time of entry here, so 8 s is the limit for the whole rise.
    if (p.y < s_top - 0.5f) {
      if (now - run.clock > 8.0) {
        run.manoeuvre = ManFailed{};
        event(c, f, run, "cannot rise");
      }
    } else {
      replan(state, run, c, f, 0);
      event(c, f, run, manoeuvre_text(run.manoeuvre));
    }
  } else if (const ManOut* o = std::get_if<ManOut>(&run.manoeuvre)) {
    // A copy, because assigning run.manoeuvre below destroys the ManOut that `o` points to, while
    // its direction and leg are still needed.
    const ManOut out_leg = *o;
    lift_below(out, f, lift, std::max(run.start_y, run.hover_floor) + run.rise_step);
    attitude(out_leg.dir, run.waiting_since ? 0.0f : 4.0f);
    const float progress = (p.x - run.leg_x) * out_leg.dir[0] + (p.z - run.leg_z) * out_leg.dir[1];
    // The clock is renewed after more than a metre of gain, so the 8 s limit below measures
    // missing progress and not the length of the slide. Drifting back does not lower the stored
    // progress.
    if (progress > run.progress + 1.0f) {
      run.progress = progress;
      run.clock = now;
    }
    if (now >= run.next_check) {
      run.next_check = now + 0.25;
      // Takes the higher of the floors here and 4 m ahead, so that the aircraft starts to climb
      // before it reaches a step. The search starts 1 m above it, which keeps a roof higher up
      // from counting as floor.
      const float ahead = floor_or_ground(view, p.x + 4.0f * out_leg.dir[0], p.z + 4.0f * out_leg.dir[1], p.y + 1.0f);
      run.hover_floor = std::max(floor_or_ground(view, p.x, p.z, p.y + 1.0f), ahead) + run.clearance;
      if (blocked_by_aircraft(state, c, f, out_leg.dir, hs)) {
        // The first time is kept, so that the 3 s of waiting run from the start of the blockage.
        if (!run.waiting_since) run.waiting_since = now;
      } else {
        run.waiting_since.reset();
      }
      const std::array<float, 2> side{-out_leg.dir[1], out_leg.dir[0]};
      bool open = true;
      // The sky must be open over the centre, 8 m behind it and at both wing tips; otherwise the
      // climb could start with the tail or a wing still under the roof.
      for (const std::array<float, 2> o2 : {std::array<float, 2>{0, 0},
                                            std::array<float, 2>{-8.0f * out_leg.dir[0], -8.0f * out_leg.dir[1]},
                                            std::array<float, 2>{hs * side[0], hs * side[1]},
                                            std::array<float, 2>{-hs * side[0], -hs * side[1]}}) {
        const Vec3 at{p.x + o2[0], p.y, p.z + o2[1]};
        if (free_distance(view, at, Vec3{at.x, at.y + 60.0f, at.z}) < OPEN_SKY_M) {
          open = false;
          break;
        }
      }
      if (open) {
        run.manoeuvre = ManClimb{.dir = out_leg.dir};
        event(c, f, run, "open sky");
      }
    }
    // Asked again because the check above may have just switched to the climb, which the rules for
    // ending a slide would otherwise overwrite.
    if (std::holds_alternative<ManOut>(run.manoeuvre)) {
      if (run.waiting_since && now - *run.waiting_since > 3.0) {
        // Passing the leg on keeps the limit of three slides in force across replans.
        replan(state, run, c, f, out_leg.leg);
        event(c, f, run, "waited; " + manoeuvre_text(run.manoeuvre));
      } else if (out_leg.until && run.progress >= *out_leg.until) {
        replan(state, run, c, f, out_leg.leg);
        event(c, f, run, manoeuvre_text(run.manoeuvre));
      } else if (now - run.clock > 8.0) {
        run.manoeuvre = ManFailed{};
        event(c, f, run, "stuck sliding out");
      }
    }
  } else if (const ManClimb* cl = std::get_if<ManClimb>(&run.manoeuvre)) {
    const std::array<float, 2> dir = cl->dir;
    // The allowance grows with distance, so after the 40 m are added the terrain at 50, 100 and
    // 150 m is cleared by at least 30, 20 and 10 m. Ground of 150 m at 100 m ahead gives 150 - 20
    // + 40 = 170.
    float top = std::max(run.start_y, f.ground);
    top = std::max(top, ground_at(view, p.x + 50.0f * f.forward.x, p.z + 50.0f * f.forward.z) - 10.0f);
    top = std::max(top, ground_at(view, p.x + 100.0f * f.forward.x, p.z + 100.0f * f.forward.z) - 20.0f);
    top = std::max(top, ground_at(view, p.x + 150.0f * f.forward.x, p.z + 150.0f * f.forward.z) - 30.0f);
    top += 40.0f;
    lift_below(out, f, lift, top + run.extra_climb);
    attitude(dir, 4.0f);
    // Such a seat stays in the hover: `flying` stops vtol_branch from calling take_off, and
    // `hanging` makes it call hover instead. This test comes first, so the view ahead is not
    // probed for it.
    if (p.y >= top - 2.0f && c.seat.driving) {
      state.flying = true;
      state.hover.hanging = true;
      event(c, f, run, "hanging");
    } else if (p.y >= top - 2.0f + run.extra_climb && now >= run.next_check) {
      run.next_check = now + 0.25;
      const float nl = std::max(hlen(f.forward.x, f.forward.z), 0.001f);
      // The ray drops 25 m over 150 m and is about 152 m long, so 149 m free means a clear way.
      // Each blocked look adds 10 m of climb, and after 80 m the aircraft goes forward regardless.
      const Vec3 to{p.x + 150.0f * f.forward.x / nl, p.y - 25.0f, p.z + 150.0f * f.forward.z / nl};
      if (run.extra_climb >= 80.0f || free_distance(view, p, to) >= 149.0f) {
        run.manoeuvre = ManGo{};
        run.clock = now;
        vtol_note(view, c.seat, c.player, p.y - run.start_y, f.speed);
      } else {
        run.extra_climb += 10.0f;
      }
    }
  } else if (std::holds_alternative<ManGo>(run.manoeuvre)) {
    // With a negative lift value the same throttle either lifts or drives forward, so close to the
    // ground a sink of over 2 m/s gets the lift back for as long as it lasts.
    const bool sinking = f.velocity.y < -2.0f && lift < 0 && p.y - std::max(run.start_y, f.ground) < 15.0f;
    push(out, IN_THROTTLE, sinking ? lift : 1.0f);
    // Looks along the flight path for 3 s: at 20 m/s, less than 59 m free of 60 raises the wanted
    // pitch from 5 to 25 degrees. Below 10 m/s it is not asked.
    const bool close = f.speed > 10.0f && free_distance(view, p, p + f.velocity * 3.0f) < 3.0f * f.speed - 1.0f;
    const float target = close ? 25.0f : 5.0f;
    push(out, IN_PITCH, -clampf(f.pitch_rate * -0.03f + (target - f.pitch) * 0.08f, -1.0f, 1.0f));
    push(out, IN_ROLL, clampf(f.roll_rate * 0.01f + f.roll * 0.03f, -1.0f, 1.0f));
    const double on_clock = now - run.clock;
    // The time limits of 3 s and 16 s hand over to normal flight even when the speed was not
    // reached, so this step cannot last for ever.
    const bool leave = lift > 0 ? (f.speed > 15.0f || on_clock > 3.0)
                                : ((f.velocity.y > -2.0f && f.speed > 36.0f) || on_clock > 16.0);
    if (leave) {
      state.flying = true;
      event(c, f, run, "flying");
    }
  } else if (const ManHold* hold = std::get_if<ManHold>(&run.manoeuvre)) {
    const double until = hold->until;
    lift_below(out, f, lift, std::max(run.start_y, run.hover_floor) + run.rise_step);
    attitude({0, 0}, 0);
    if (now > until) {
      // The slides start again from 0, but the attempts run on, so repeated waiting ends in
      // ManFailed.
      replan(state, run, c, f, 0);
      event(c, f, run, "again; " + manoeuvre_text(run.manoeuvre));
    }
  }
  if (vtol_fine()) {
    say(fmt::format("vtol t={:.2f} {} {} {} h {:.1f} vy {:+.1f} vh {:.1f} pitch {:+.0f} bank {:+.0f} thr {:+.1f} p "
                    "{:+.2f} b {:+.2f}\n",
                    now, c.player, c.seat.name, manoeuvre_text(run.manoeuvre), p.y - run.start_y, f.velocity.y,
                    hlen(f.velocity.x, f.velocity.z), f.pitch, -f.roll, last_value(out, IN_THROTTLE),
                    last_value(out, IN_PITCH), last_value(out, IN_ROLL)));
  }
}

// Flies a hanging aircraft for one tick: picks a direction and a speed from the fixed point, the
// target or the goal, holds a height over the highest floor around its way, and turns the nose
// along the direction. Wanted height and blockage are kept in state.hover between checks.
void hover(PilotState& state, const FlightState& f, const PilotContext& c, std::vector<sim::ControlInput>& out) {
  const sim::BotView& view = c.view;
  const double now = view.time;
  const Vec3 p = f.position;
  std::optional<Vec3> fixed;
  if (state.order && state.order->hold) {
    // Holding makes the own position the goal, so the distance is 0, the direction stays zero and
    // the speed is 0: the aircraft brakes, and its yaw input just damps the turn.
    fixed = p;
  } else if (is_land(state.order)) {
    fixed = state.order->goal;
  }
  Vec3 goal_point{};
  if (fixed) {
    goal_point = *fixed;
  } else {
    const std::array<float, 2> g = goal(state, view, c.random, {p.x, p.z}, {f.forward.x, f.forward.z});
    goal_point = Vec3{g[0], p.y, g[1]};
  }
  choose_target(c.combat, view, c.random, p - Vec3{0, 1.0f, 0}, 500.0f, c.players);
  // A fixed point goes before fighting: with one set, a target is neither approached nor newly
  // fired at.
  const bool engaging = !fixed && c.combat.has_target;
  std::array<float, 2> dir{};
  float speed = 0;
  bool airborne = false;
  const Vec3 t = c.combat.target_point;
  if (engaging) {
    const float e = std::max(hdist(p, t), 0.001f);
    const std::array<float, 2> u{(t.x - p.x) / e, (t.z - p.z) / e};
    const float d = c.combat.target_distance;
    if (d > 150.0f) {
      dir = u;
      // Closes in more slowly as it gets nearer: 20 m/s at 200 m, 12 m/s at 160 m.
      speed = clampf((d - 100.0f) * 0.2f, 8.0f, 22.0f);
    } else {
      // Within 150 m it circles at about 100 m. The parity of the two indices picks the side, so
      // bots with neighbouring indices circle the same target in opposite senses. At 100 m k is 0
      // and the motion is purely sideways; at 140 m k is 0.6 and pulls inward, at 50 m -0.75 and
      // pushes out.
      const float side = (c.player + c.combat.target_row.value) % 2 == 1 ? -1.0f : 1.0f;
      const float k = 1.5f * clampf((e - 100.0f) / 100.0f, -1.0f, 1.0f);
      const float dx = k * u[0] + side * u[1];
      const float dz = k * u[1] - side * u[0];
      const float dl = std::max(hlen(dx, dz), 0.001f);
      dir = {dx / dl, dz / dl};
      speed = 12.0f;
    }
    for (const sim::PlayerView& v : c.players) {
      if (c.combat.target_is_player && v.player == c.combat.target_row) {
        airborne = v.in_vehicle && v.position.y - ground_at(view, v.position.x, v.position.z) > 12.0f;
      }
    }
    const float b = bearing(t.x - p.x, t.z - p.z, f.forward.x, f.forward.z);
    const float elevation = deg(std::atan2(t.y - p.y, hdist(p, t)));
    if (std::fabs(b) < 6.0f && d < 420.0f && std::fabs(elevation - f.pitch) < 15.0f &&
        now >= c.combat.react_until) {
      // Firing runs on for 0.3 s after the last tick on target, so a brief swing of the nose does
      // not break the burst.
      state.fire_until = now + 0.3;
    }
  } else {
    const float dx = goal_point.x - p.x;
    const float dz = goal_point.z - p.z;
    const float dl = hlen(dx, dz);
    // At distance 0 the direction stays zero, which avoids a division by zero. The speed falls by
    // 0.25 m/s per metre inside 88 m.
    if (dl > 0) dir = {dx / dl, dz / dl};
    speed = std::min(0.25f * dl, 22.0f);
  }
  if (now < state.fire_until) push(out, IN_FIRE, 1.0f);
  HoverRecord& hv = state.hover;
  const float hs = hlen(f.velocity.x, f.velocity.z);
  // The floor and terrain probes run four times a second; the ticks between reuse the stored
  // heights.
  if (now >= hv.next_check) {
    hv.next_check = now + 0.25;
    hv.floor_below = floor_or_ground(view, p.x, p.z, p.y + 2.0f);
    float top = hv.floor_below;
    // Looks 1, 3 and 6 s ahead along the velocity. Floors are searched from 12 m above the
    // aircraft, and the plain ground height is added so that terrain rising above that still
    // counts.
    for (float k : {1.0f, 3.0f, 6.0f}) {
      const float x = p.x + k * f.velocity.x;
      const float z = p.z + k * f.velocity.z;
      top = std::max(top, floor_or_ground(view, x, z, p.y + 12.0f));
      top = std::max(top, ground_at(view, x, z));
    }
    top = std::max(top, floor_or_ground(view, goal_point.x, goal_point.z, std::max(p.y, top) + 100.0f));
    // Blocked when the path of the next 3 s is not free: at 10 m/s, less than 29 of about 30 m. A
    // sink is followed but a climb is not, so climbing does not hide an obstacle at the present
    // height.
    hv.blocked = hs > 3.0f &&
                 free_distance(view, p, Vec3{p.x + 3.0f * f.velocity.x, p.y + 3.0f * std::min(f.velocity.y, 0.0f),
                                             p.z + 3.0f * f.velocity.z}) < 3.0f * hs - 1.0f;
    // 25 m over the highest floor, or 40 m while blocked, so that the aircraft climbs over the
    // obstacle; the speed is set to 0 below meanwhile.
    hv.wanted = top + 25.0f + (hv.blocked ? 15.0f : 0.0f);
    if (state.trace_due) {
      const std::string target =
          c.combat.has_target
              ? fmt::format("Some(({}, {}))", c.combat.target_row.value,
                            static_cast<int64_t>(finite_or_zero(c.combat.target_distance)))
              : std::string("None");
      say(fmt::format("air t={:.0f} {} hover {} h {:.0f} over {:.0f} v {:.0f} target {} blocked {}\n", now,
                      c.player, c.seat.name, p.y - top, top, hs, target, hv.blocked));
    }
  }
  float wanted = hv.wanted;
  // Follows a flying target's height, but goes no lower than 8 m over the highest floor, or 23 m
  // while blocked.
  if (airborne) wanted = std::max(t.y, wanted - 17.0f);
  if (hv.blocked || (fixed && hdist(p, *fixed) < 25.0f)) speed = 0;
  hover_lift_below(out, f, c.seat.drive_sign, wanted);
  const float ex = dir[0] * speed - f.velocity.x;
  const float ez = dir[1] * speed - f.velocity.z;
  const float ef = (ex * f.forward.x + ez * f.forward.z) / std::max(hlen(f.forward.x, f.forward.z), 0.001f);
  const float er = (ex * f.right.x + ez * f.right.z) / std::max(hlen(f.right.x, f.right.z), 0.001f);
  // One degree of tilt per m/s of error, up to 12: 8 m/s short along the nose asks for 8 degrees
  // nose down. The signs are those of hover_attitude.
  const float phi = clampf(er, -12.0f, 12.0f);
  const float theta = clampf(-ef, -12.0f, 12.0f);
  push(out, IN_PITCH, -clampf(0.06f * (theta - f.pitch) - 0.03f * f.pitch_rate, -1.0f, 1.0f));
  push(out, IN_ROLL, clampf(0.06f * (f.roll + phi) + 0.02f * f.roll_rate, -1.0f, 1.0f));
  const float a = bearing(dir[0], dir[1], f.forward.x, f.forward.z);
  const float heading = deg(std::atan2(f.forward.x, f.forward.z));
  float rate = 0;
  // A rate needs an earlier heading and time that has passed; otherwise it stays 0 and nothing is
  // divided by zero.
  if (state.heading.valid && now > state.heading.time) {
    rate = finite_or_zero(wrap180(heading - state.heading.a) / static_cast<float>(now - state.heading.time));
  }
  state.heading = Memory{.valid = true, .time = now, .a = heading};
  // The rate term brakes the turn before the nose arrives: 25 degrees off and turning toward it at
  // 20 degrees per second, the two terms cancel.
  push(out, IN_YAW, clampf(a / 50.0f - rate / 40.0f, -1.0f, 1.0f));
  // Slow and less than 4 m over the floor without a fixed point means it has sunk to the ground.
  // Dropping the run and both flags lets vtol_branch begin a new take-off from here.
  if (p.y - hv.floor_below < 4.0f && !fixed && hs < 3.0f) {
    state.flying = false;
    hv.hanging = false;
    state.vtol.reset();
  }
}

}  // namespace

namespace detail {

// The take-off comes first, then the hover. A failed take-off is kept in state.vtol, so it is not
// started again each tick, and the false returned leaves the aircraft to the caller.
bool vtol_branch(PilotState& state, const FlightState& f, const PilotContext& c,
                 std::vector<sim::ControlInput>& out) {
  const bool failed = state.vtol && std::holds_alternative<ManFailed>(state.vtol->manoeuvre);
  if (c.seat.drive_sign != 0 && !state.flying && !failed) {
    take_off(state, f, c, out);
    return true;
  }
  if (c.seat.driving && state.hover.hanging) {
    hover(state, f, c, out);
    return true;
  }
  return false;
}

}  // namespace detail

}  // namespace pilot
