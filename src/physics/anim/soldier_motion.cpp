// The soldier's lower-body step. Every input from outside is checked for magnitude before it moves anything, so a
// non-finite or absurd input value turns, walks and jumps nobody.
#include "physics/anim/soldier_motion.h"

#include "physics/anim/channel.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/unicode.h"
#include "physics/anim/soldier_common.h"
#include "world/ground.h"

namespace anim {
namespace detail {

// Gives null for a soldier without a machine or state and for an index beyond the machine's
// states, so callers must test it: lower_flags then reports 0 and lower_is reports false.
const AnimState* lower_state(const sim::SoldierAnim& s) {
  if (!s.machine || !s.lower.state || s.lower.state->value >= s.machine->states.size()) return nullptr;
  return &state(*s.machine, *s.lower.state);
}

void go(sim::SoldierAnim& s, AnimChannel& channel, std::string_view name) {
  if (!s.machine) return;
  if (auto st = find_state(*s.machine, name)) set_state(channel, *st);
}

bool lower_is(const sim::SoldierAnim& s, std::string_view name) {
  // A state's name, as first written, is unique among the machine's names without regard to case, so comparing it
  // answers what looking the name up would, without hashing it several times a tick for every soldier.
  const AnimState* current = lower_state(s);
  return current && base::ascii_iequals(current->name, name);
}

}  // namespace detail

namespace {

using namespace detail;
using sim::Vec3;

// Rows are indexed by the numeric value of Stance, so their order must follow that enum.
inline constexpr float TOP_SPEED[3][3] = {  // by stance: forward, backward, sideways (m/s)
    {6.0f, 4.0f, 4.0f},
    {2.0f, 2.0f, 2.0f},
    {1.0f, 1.0f, 1.0f}};
inline constexpr float DEG_TO_RAD = 0.017453292f;
inline constexpr uint32_t FLAG_JUMP = 128;  // the kit parts' condition bit of a jump this tick

// To 1 above 0.1 and to -1 below -0.1; values between stay.
float snap(float v) {
  // A value such as 0.05 passes unchanged, and so does a not-a-number, which fails both
  // comparisons; lower_body therefore checks the throttle again after snapping.
  if (v > 0.1f) return 1.0f;
  if (v < -0.1f) return -1.0f;
  return v;
}

// 0 for a value too small to count or too large to be meant (non-numbers included).
float sane(float v) {
  const float a = std::fabs(v);
  return a >= 0.001f && a <= 99999.0f ? v : 0.0f;
}

// Steps once per call, whatever dt is. A reversal drops the old ramp at once: -40 with a positive
// drive becomes max(-40, 0) + 20 = 20. Without drive the value runs down by 12 and ends exactly on
// zero: 20, 8, 0.
int32_t ramp(int32_t value, float drive) {
  if (drive > 0) return std::min(std::max(value, 0) + 20, WALK_RAMP_MAX);
  if (drive < 0) return std::max(std::min(value, 0) - 20, -WALK_RAMP_MAX);
  if (value > 12) return value - 12;
  if (value < -12) return value + 12;
  return 0;
}

float sign(int32_t v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

void go_to(sim::SoldierAnim& s, std::string_view name) {
  if (s.machine) set_state_pair(*s.machine, name, s.lower, s.upper);
}

// The fire interval of a weapon: 1 / rate of fire.
float interval(const firearms::WeaponState& w) { return 1.0f / w.tmpl->rate_of_fire; }

// Both ends are exclusive: a timer equal to the full interval is not inside it. fire_suppressed
// relies on this to recognise the tick of the shot itself.
bool in_interval(const firearms::WeaponState& w) {
  return w.interval_timer > 0 && w.interval_timer < interval(w);
}

bool busy(const firearms::WeaponState& w) {
  return w.fire_held || w.reload_timer > 0 || w.eject_timer > 0 || w.overheat_timer > 0;
}

// Looks at the first magazine only, and a weapon without magazines is not empty here, whereas
// counts_empty treats that case as empty. A count of -1 never runs out.
bool magazine_empty(const firearms::WeaponState& w) {
  return !w.magazines.empty() && w.magazines[0] < 1 && w.magazines[0] != -1;
}

// A weapon that hands over to the next one when empty: no magazines, or an ordinary magazine and nothing left.
bool counts_empty(const firearms::WeaponState& w) {
  if (!w.tmpl->change_when_empty || w.tmpl->mag_count == -1) return false;
  if (w.magazines.empty()) return true;
  if (w.magazines[0] == -1) return false;
  // Summed in 64 bits so that large counts cannot overflow. Spare magazines count too: {0, 30}
  // sums to 30, so the weapon is not handed over although its first magazine is empty.
  int64_t sum = 0;
  for (int32_t m : w.magazines) sum += m;
  return sum == 0;
}

// A soldier falling fast from high up spreads out for his parachute; the machine must have both fall states.
void parachute_fall(sim::SoldierAnim& s, const sim::BodyState& body) {
  // A single kit part with its own air movement is enough to prevent the spread fall.
  for (const sim::KitItem& k : s.kit_items) {
    if (k.part->override_air_movement) return;
  }
  // The comparisons are negated so that a not-a-number speed or height also returns here.
  // kit_factor_zero is set while the parachute is open, see set_parachute.
  if (s.kit_factor_zero || !(body.velocity.y < PARACHUTE_FALL_SPEED) || !(s.ground_height > PARACHUTE_FALL_HEIGHT_M) ||
      lower_is(s, "Lb_ParachuteFall") || !s.machine) {
    return;
  }
  // Both states are looked up before either channel changes, so the two body halves never end up
  // in different falls.
  const auto lower = find_state(*s.machine, "Lb_ParachuteFall");
  const auto upper = find_state(*s.machine, "Ub_ParachuteFall");
  if (!lower || !upper) return;
  set_state(s.lower, *lower);
  set_state(s.upper, *upper);
}

}  // namespace

// Counts beyond the table give no recoil. lower_body reads the entry before it decrements, so a
// count of 3 uses entries 3, 2 and 1 on successive ticks and never entry 0.
float recoil_value(uint32_t mode, uint32_t count) {
  if (mode == 1) return count < RECOIL_LONG.size() ? RECOIL_LONG[count] : 0.0f;
  return count < RECOIL_SHORT.size() ? RECOIL_SHORT[count] : 0.0f;
}

bool may_fire(const firearms::WeaponState& w) {
  return !busy(w) && !in_interval(w) && (w.magazines.empty() || w.magazines[0] > 0 || w.magazines[0] == -1);
}

// The order of the tests matters. A fire-once weapon is held back until its delay has run and
// again during the interval, but on the tick of the shot it must pass before the magazine test, or
// firing the last round would suppress its own shot. Other weapons are not held back by the
// interval here.
bool fire_suppressed(const firearms::WeaponState& w) {
  if (busy(w)) return true;
  if (w.tmpl->fire_once) {
    if (w.shot_pending && w.tmpl->fire_delay > w.delay_timer) return true;
    if (in_interval(w)) return true;
    // An exact comparison: it holds only while the timer still contains the very quotient that
    // interval() computes.
    if (w.interval_timer == interval(w)) return false;  // the shot's own tick passes without the magazine test
  }
  return magazine_empty(w);
}

uint32_t lower_flags(const sim::SoldierAnim& soldier) {
  const AnimState* s = lower_state(soldier);
  return s ? s->flags : 0;
}

// Crouching is tested first and wins if a state carries both flags.
Stance stance(uint32_t flags) {
  if (flags & ASM_CROUCHING) return Stance::Crouching;
  if (flags & ASM_LYING) return Stance::Lying;
  return Stance::Standing;
}

// Rotates each axis about the world's vertical and leaves its height component alone. Positive
// degrees turn +z towards +x: at 90 the axis (0, 0, 1) becomes (1, 0, 0).
void turn_about_vertical(sim::Mat3& orientation, float degrees) {
  const double theta = static_cast<double>(degrees * DEG_TO_RAD);
  const float c = static_cast<float>(std::cos(theta));
  const float s = static_cast<float>(std::sin(theta));
  for (size_t i = 0; i < 3; ++i) {
    const Vec3 a = axis(orientation, i);
    set_axis(orientation, i, Vec3{a.x * c + a.z * s, a.y, -a.x * s + a.z * c});
  }
}

LowerStep lower_body(sim::SoldierAnim& soldier, sim::BodyState& body, sim::ContactAccumulator& contact,
                     const world::Ground& ground, float dt) {
  sim::SoldierAnim& s = soldier;
  parachute_fall(s, body);
  // Read after parachute_fall, which may change the state, and then kept for the whole step: later
  // state changes by the ladder, the stance keys or the transitions do not alter `flags`, `lower`
  // or the stance derived from them.
  const uint32_t flags = lower_flags(s);
  const AnimState* lower = lower_state(s);
  // Guarantees a value for every slot, so the copy below can be indexed by any input that
  // present() accepts.
  s.inputs.resize(sim::INPUT_SLOTS, 0.0f);
  // The view the machines read: a copy of the inputs kept in the soldier record, refilled every tick.
  s.view_inputs.assign(s.inputs.begin(), s.inputs.end());
  std::vector<float>& view_values = s.view_inputs;
  const uint64_t view_mask = s.input_mask;
  // Rewrites only inputs that were given; the mask stays as it is, so hiding an input means
  // setting it to zero. input() keeps reading the raw value, view() the rewritten one.
  auto view_set = [&](uint64_t i, float v) {
    if (present(s, i)) view_values[static_cast<size_t>(i)] = v;
  };
  auto view = [&](uint64_t i) { return present(s, i) ? view_values[static_cast<size_t>(i)] : 0.0f; };

  // A ladder touched this tick is taken once; the climb itself runs while `on_ladder` holds.
  if (contact.ladder_touch && s.on_ladder == 0) {
    s.on_ladder = 1;
    s.ladder = contact.ladder;
    s.ladder_material = contact.ladder_material;
    // A non-zero pending value makes ladder_step run its mount test, which can still refuse the
    // ladder.
    s.ladder_pending = contact.ladder_material;
  }
  contact.ladder_touch = false;

  float action = input(s, INPUT_ACTION);
  if (std::fabs(action) < 0.001f) action = 0;
  bool climbing = false;
  if (s.on_ladder != 0) {
    float t = view(INPUT_THROTTLE);
    climbing = ladder_step(s, body, ground, t, action);
    // ladder_step changes both values through its references. They go back into the view so that
    // the throttle below and the machines follow the climb, and so that the action press which
    // ends a climb does not also count as a jump.
    view_set(INPUT_THROTTLE, t);
    view_set(INPUT_ACTION, action);
    s.ladder_pending = 0;
  }
  if (flags & ASM_SWIMMING) view_set(INPUT_ACTION, 0);

  float throttle = snap(view(INPUT_THROTTLE));
  const float strafe = snap(input(s, INPUT_YAW));
  float look_x = sane(input(s, INPUT_LOOK_X));
  float look_y = sane(input(s, INPUT_LOOK_Y));
  const float walk = std::fabs(input(s, INPUT_WALK));
  float fire = input(s, INPUT_FIRE);
  const Stance k = stance(flags);

  bool weapon_empty = false;
  if (s.active_weapon) {
    const firearms::WeaponState& w = *s.active_weapon;
    // Fire is cleared in the view and in the local copy: the machines must not start a fire state,
    // and the turning code below must not take the soldier for firing.
    if (fire_suppressed(w)) {
      view_set(INPUT_FIRE, 0);
      fire = 0;
    }
    // Alternate fire stays visible only while a shot is pending or its interval runs. The upper
    // end is inclusive here, unlike in in_interval, so the tick of the shot counts.
    if (!w.shot_pending && !(w.interval_timer > 0 && w.interval_timer <= 1.0f / w.tmpl->rate_of_fire)) {
      view_set(INPUT_ALT_FIRE, 0);
    }
    if (w.zoom >= 0) {
      look_x *= w.tmpl->zoom_fov;
      look_y *= w.tmpl->zoom_fov;
    }
    // Added after the zoom scaling, so zoom does not shrink the recoil, and after sane(), so
    // recoil moves the view even without look input.
    if (s.recoil_count > 0 && s.recoil_mode != 2) {
      const float kk = w.tmpl->deviation ? w.tmpl->deviation->dev_mod[static_cast<size_t>(k)] : 1.0f;
      const float v = recoil_value(s.recoil_mode, s.recoil_count);
      look_x += s.recoil_yaw * v * kk;
      look_y += s.recoil_pitch * v * kk;
      s.recoil_count -= 1;
    }
    weapon_empty = counts_empty(w);
  }

  // The machines see the walking ramps, not the keys: a soldier is "walking forward" once his ramp is well up.
  view_set(INPUT_THROTTLE, s.walk_forward > 50 ? 1.0f : (s.walk_forward < -50 ? -1.0f : 0.0f));
  // These overwrite the view's throttle, so the local `throttle` had to be read earlier. The ramps
  // are still those of the previous tick; they move on further down.
  view_set(INPUT_YAW, s.walk_side > 50 ? 1.0f : (s.walk_side < -50 ? -1.0f : 0.0f));

  // Uses the view's action, which swimming or the end of a climb has cleared. A state whose sound
  // trigger is already the jump cannot start another one.
  const bool jump = contact.landed && (flags & (ASM_CROUCHING | ASM_LYING)) == 0 && present(s, INPUT_ACTION) &&
                    view(INPUT_ACTION) != 0 && (!lower || lower->sound_trigger != SOUND_JUMP);

  if (std::fabs(throttle) < 0.001f || throttle < -99999.0f || std::isnan(throttle)) throttle = 0;
  if (s.machine) {
    if (present(s, INPUT_CROUCH) && s.inputs[INPUT_CROUCH] != 0) {
      if ((flags & (ASM_SWIMMING | ASM_CLIMBING | ASM_CROUCHING | ASM_LYING)) == 0) {
        go_to(s, "Lb_StandToCrouch");
      } else if (flags & ASM_LYING) {
        go_to(s, "Lb_LieToCrouch");
      }
    }
    // Tested after crouch against the same old flags, so with both keys pressed while standing the
    // lie transition is set last and wins, where the machine has it.
    if (present(s, INPUT_LIE) && s.inputs[INPUT_LIE] != 0) {
      if (flags & ASM_CROUCHING) {
        go_to(s, "Lb_CrouchToLie");
      } else if (flags & ASM_LYING) {
        go_to(s, "Lb_LieToStand");
      } else if ((flags & (ASM_SWIMMING | ASM_CLIMBING)) == 0) {
        const float s0 = lower ? lower->speeds[0] : 0.0f;
        go_to(s, s0 * throttle > 0 ? "Lb_RunStandToLie" : "Lb_StandToLie");
      }
    }
  }
  if (!contact.landed && present(s, INPUT_ACTION)) view_set(INPUT_ACTION, 0);

  // Turning: free looking moves the view alone until it reaches its limit, then the body follows.
  const float a_fire = std::fabs(fire);
  const bool firing = a_fire >= 0.001f && a_fire <= 99999.0f;
  const float strafe_n = (std::fabs(strafe) < 0.001f || strafe < -99999.0f) ? 0.0f : strafe;
  // One unit of turn or look_yaw stands for 3 degrees of body rotation. With dt = 1/30 and look_x
  // = 2, turn is 2 and look_yaw falls by 2; at a turning speed of 1 the body turns 6 degrees.
  float turn = dt * look_x * 30.0f;
  s.look_yaw += -30.0f * dt * look_x;
  // Firing centres the drift at once. Moving without turning brings only its yaw back, by 5 per
  // tick at dt = 1/30, and the clamp at zero prevents overshoot.
  if (firing || (turn == 0 && (strafe_n != 0 || throttle != 0))) {
    if (s.drift_yaw != 0) {
      if (firing) {
        s.drift_yaw = 0;
        s.drift_pitch = 0;
      } else {
        const float step = 150.0f * dt;
        s.drift_yaw = s.drift_yaw > 0 ? std::max(0.0f, s.drift_yaw - step) : std::min(0.0f, s.drift_yaw + step);
      }
    }
  } else {
    s.drift_yaw -= 2.0f * turn;
  }
  s.drift_yaw = bound(s.drift_yaw, -DRIFT_LIMIT, DRIFT_LIMIT);
  if (s.look_yaw > LOOK_YAW_MAX) {
    s.look_yaw = LOOK_YAW_MAX;
  } else if (s.look_yaw < LOOK_YAW_MIN) {
    s.look_yaw = LOOK_YAW_MIN;
  } else {
    // Within the limits the machines see no turning, and a soldier standing still keeps his body
    // where it is. At a limit `turn` survives and rotates the body instead.
    view_set(INPUT_LOOK_X, 0);
    if (strafe_n == 0 && throttle == 0) turn = 0;
  }

  std::array<float, 3> speeds{0, 0, 0};
  if (s.machine) {
    // Every change to the view must come before this point. Both channels see the same view, but
    // only the lower one's speeds count: forward, turning, sideways.
    const InputView v{.values = view_values, .mask = view_mask};
    speeds = evaluate_transitions(s.lower, *s.machine, v);
    evaluate_transitions(s.upper, *s.machine, v);
  }

  s.look_pitch = bound(s.look_pitch + -30.0f * dt * look_y, -LOOK_PITCH_LIMIT, LOOK_PITCH_LIMIT);
  if (!firing) s.drift_pitch -= 2.0f * dt * look_y * 30.0f;
  s.drift_pitch = bound(s.drift_pitch, -DRIFT_LIMIT, DRIFT_LIMIT);

  const float turn_body = turn * speeds[1];
  const float side = strafe_n * speeds[2];
  const float forward = throttle * speeds[0];
  if (turn_body != 0) turn_about_vertical(body.orientation, turn_body * 3.0f);
  // Once he moves, the free-look angle is handed to the body and cleared: a look_yaw of -10 turns
  // the body by 30 degrees.
  if ((forward != 0 || side != 0) && s.look_yaw != 0) {
    turn_about_vertical(body.orientation, s.look_yaw * -3.0f);
    s.look_yaw = 0;
  }

  // Driven by the speed, not the key: in a state with zero speed the ramps run down even while the
  // key is held.
  s.walk_forward = ramp(s.walk_forward, forward);
  s.walk_side = ramp(s.walk_side, side);
  s.move_bits = static_cast<uint16_t>((s.walk_forward > 0 ? 1 : 0) | (s.walk_forward < 0 ? 2 : 0) |
                                      (s.walk_side < 0 ? 4 : 0) | (s.walk_side > 0 ? 8 : 0));
  if (k == Stance::Lying && s.walk_forward == 0) s.move_bits = 0;

  const float m = contact.slowed ? 0.4f : 1.0f;
  contact.slowed = false;
  const auto& top_speeds = TOP_SPEED[static_cast<size_t>(k)];
  // Also the cap for the combined speed below. A forward ramp of zero takes the backward column.
  const float top = speeds[0] * s.speed_factor * (s.walk_forward >= 1 ? top_speeds[0] : top_speeds[1]);
  const float rf = static_cast<float>(s.walk_forward) / 127.0f;
  const float rs = static_cast<float>(s.walk_side) / 127.0f;
  // Squaring makes the start gentle and loses the sign, hence sign(): a ramp of 60 gives (60 /
  // 127)², about 0.22 of the top speed.
  float f = rf * rf * sign(s.walk_forward) * top * m;
  float g = rs * rs * sign(s.walk_side) * top_speeds[2] * m;
  if (walk >= 0.001f && walk <= 99999.0f && k == Stance::Standing) {
    f *= 0.33333334f;
    g *= 0.33333334f;
  }
  const Vec3 ahead = climbing ? s.ladder.axes[1] : axis(body.orientation, 2);
  Vec3 v = ahead * f + axis(body.orientation, 0) * g;
  const float v2 = base::dot(v, v);
  // Keeps diagonals from being faster: 6 forward and 4 sideways make about 7.2, scaled back to 6.
  if (v2 > top * top) v = v * (std::fabs(top) / std::sqrt(v2));

  // The state's own bit is masked out first, so the kit parts see it only for a jump in this tick.
  const uint32_t part_flags = (flags & ~FLAG_JUMP) | (jump ? FLAG_JUMP : 0u);
  for (sim::KitItem& item : s.kit_items) kit_part_step(item, s, part_flags, s.kit_parts_enabled);

  Vec3 result = v;
  if (s.on_ladder == 0) {
    body.gravity_scale = 1.0f;
    if (jump) {
      Vec3 h{v.x, 0, v.z};
      const float hl = length(h);
      const Vec3 d = hl > 0 ? h * (1.0f / hl) : v;
      const Vec3 n = contact.normal;
      // Jumping uphill is weaker, downhill gains nothing. Walking along +x against a normal of
      // (-0.6, 0.8, 0) gives q = 0.4 and a lift of 0.4 * 0.8 * 6 = 1.92 instead of 6 on flat
      // ground.
      const float q = std::min(1.0f, 1.0f + d.x * n.x + d.z * n.z);
      result = Vec3{0, 0, 0};
      // The factor 30 turns a change of speed into the acceleration that achieves it in a
      // thirtieth of a second.
      add_accel(body, Vec3{(0 - v.x * 0.25f) * 30.0f, (q * n.y * 6.0f - v.y * 0.25f) * 30.0f,
                           (0 - v.z * 0.25f) * 30.0f});
    } else if (contact.count == 0) {
      add_accel(body, v * 0.75f);
    }
    for (const sim::KitItem& item : s.kit_items) {
      Vec3 a{};
      if (item.state == sim::KitPartMode::Active) {
        a = item.part->active_acceleration;
      } else if (item.state == sim::KitPartMode::Passive && item.granted) {
        a = item.part->passive_acceleration;
      } else {
        continue;
      }
      // Accelerations of magnitude 1 or less are dropped; the others are given in the body's axes
      // and turned into world space.
      if (base::dot(a, a) > 1) {
        add_accel(body, axis(body.orientation, 0) * a.x + axis(body.orientation, 1) * a.y +
                            axis(body.orientation, 2) * a.z);
      }
    }
    if (flags & ASM_SWIMMING) add_accel(body, result * 5.0f);
  } else {
    // On a ladder the velocity is set directly and gravity is off, so the returned walking
    // velocity must be zero or the climb would be applied twice.
    body.gravity_scale = 0;
    body.velocity = v;
    result = Vec3{0, 0, 0};
  }
  // Consumed by this step; without a new landing report the next tick counts as airborne and
  // cannot jump.
  contact.landed = false;
  return LowerStep{.walk_velocity = result,
                   .weapon_empty = weapon_empty,
                   .spread = SpreadKeys{.yaw = input(s, INPUT_YAW),
                                        .throttle = input(s, INPUT_THROTTLE),
                                        .look_x = input(s, INPUT_LOOK_X),
                                        .look_y = input(s, INPUT_LOOK_Y),
                                        .stance = static_cast<uint64_t>(k),
                                        .jumping = jump}};
}

// kit_factor_zero doubles as the record of the open parachute, so a repeated call with the same
// value changes nothing and does not restart the animation.
void set_parachute(sim::SoldierAnim& soldier, bool open) {
  sim::SoldierAnim& s = soldier;
  if (open == s.kit_factor_zero) return;
  s.kit_factor_zero = open;
  s.pending_drag = open ? s.parachute_drag : s.normal_drag;
  go(s, s.lower, open ? "Lb_ParachuteOpen" : "Lb_ParachuteHitGround");
  go(s, s.upper, open ? "Ub_ParachuteOpen" : "Ub_ParachuteHitGround");
}

}  // namespace anim
