// The soldier's lower- and upper-body steps. Every input from outside is checked for magnitude before it moves
// anything, so a non-finite or absurd input value turns, walks and jumps nobody.
#include "sim/anim/soldier_motion.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "world/ground.h"

namespace anim {
namespace {

using sim::Vec3;

inline constexpr float DEG_TO_RAD = 0.017453292f;
// Rows are picked by the numeric value of Stance, so their order must match that enum.
inline constexpr float TOP_SPEED[3][3] = {  // by stance: forward, backward, sideways (m/s)
    {6.0f, 4.0f, 4.0f},
    {2.0f, 2.0f, 2.0f},
    {1.0f, 1.0f, 1.0f}};

// The range tests come before the indexing because the vector may hold fewer values than
// INPUT_SLOTS. A slot whose mask bit is clear counts as absent whatever value it holds.
bool present(const sim::SoldierAnim& s, uint64_t i) {
  return i < sim::INPUT_SLOTS && i < s.inputs.size() && ((s.input_mask >> i) & 1u) != 0;
}

float input(const sim::SoldierAnim& s, uint64_t i) { return present(s, i) ? s.inputs[static_cast<size_t>(i)] : 0.0f; }

// To 1 above 0.1 and to -1 below -0.1; values between stay.
float snap(float v) {
  if (v > 0.1f) return 1.0f;
  if (v < -0.1f) return -1.0f;
  return v;
}

// 0 for a value too small to count or too large to be meant (non-numbers included).
float sane(float v) {
  const float a = std::fabs(v);
  // Comparisons with a NaN are false and infinity fails the upper test, so both come out as 0.
  return a >= 0.001f && a <= 99999.0f ? v : 0.0f;
}

// The lower bound first, then the upper: a range whose bounds cross still gives one answer.
float bound(float v, float lo, float hi) {
  // Written as a negated test so that a NaN lands on the lower bound instead of slipping through.
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
  return v;
}

// One step of a walking ramp. A push against the current direction drops the old value at once:
// -100 driven forward gives 20, not -80. From rest it runs 20, 40, 60 and reaches 127 on the
// seventh step; without drive it loses 12 a step and settles at exactly 0.
int32_t ramp(int32_t value, float drive) {
  if (drive > 0) return std::min(std::max(value, 0) + 20, WALK_RAMP_MAX);
  if (drive < 0) return std::max(std::min(value, 0) - 20, -WALK_RAMP_MAX);
  if (value > 12) return value - 12;
  if (value < -12) return value + 12;
  return 0;
}

float sign(int32_t v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

float length(Vec3 v) { return std::sqrt(base::dot(v, v)); }

// Matrices are stored column by column, so axis i is three neighbouring elements: 0 points
// sideways, 1 up, 2 forward.
Vec3 axis(const sim::Mat3& m, size_t i) { return Vec3{m[3 * i], m[3 * i + 1], m[3 * i + 2]}; }

void set_axis(sim::Mat3& m, size_t i, Vec3 v) {
  m[3 * i] = v.x;
  m[3 * i + 1] = v.y;
  m[3 * i + 2] = v.z;
}

Vec3 normalised(Vec3 v) {
  const float l = length(v);
  // A vector too short to have a direction is returned as it is, which avoids dividing by zero.
  return l < 1e-6f ? v : v * (1.0f / l);
}

// Adds an acceleration at the body's position; it turns the body about its centre point.
void add_accel(sim::BodyState& body, Vec3 a) {
  // The lever arm runs from the centre point to the position, hence the negated offset; with a
  // zero offset no spin results.
  body.accel = body.accel + a;
  body.spin_accel = body.spin_accel + base::cross(body.centre_offset * -1.0f, a);
}

const AnimState* lower_state(const sim::SoldierAnim& s) {
  if (!s.machine || !s.lower.state || s.lower.state->value >= s.machine->states.size()) return nullptr;
  return &state(*s.machine, *s.lower.state);
}

void go_to(sim::SoldierAnim& s, std::string_view name) {
  if (s.machine) set_state_pair(*s.machine, name, s.lower, s.upper);
}

void go(sim::SoldierAnim& s, AnimChannel& channel, std::string_view name) {
  if (!s.machine) return;
  // A name the machine lacks leaves the channel in its present state.
  if (auto st = find_state(*s.machine, name)) set_state(channel, *st);
}

bool lower_is(const sim::SoldierAnim& s, std::string_view name) {
  if (!s.machine || !s.lower.state) return false;
  const auto found = find_state(*s.machine, name);
  return found && *found == *s.lower.state;
}

// A soldier falling fast from high up spreads out for his parachute; the machine must have both fall states.
void parachute_fall(sim::SoldierAnim& s, const sim::BodyState& body) {
  // The negated comparisons make a NaN speed or height return early, and the state test keeps the
  // fall from being restarted every step.
  if (s.kit_factor_zero || !(body.velocity.y < PARACHUTE_FALL_SPEED) || !(s.ground_height > PARACHUTE_FALL_HEIGHT_M) ||
      lower_is(s, "Lb_ParachuteFall") || !s.machine) {
    return;
  }
  const auto lower = find_state(*s.machine, "Lb_ParachuteFall");
  const auto upper = find_state(*s.machine, "Ub_ParachuteFall");
  // Both states are looked up before either is set, so the two channels cannot end up in different
  // motions.
  if (!lower || !upper) return;
  set_state(s.lower, *lower);
  set_state(s.upper, *upper);
}

// A vertical speed under 2 m/s, up or down, counts as landed. An open parachute is closed, which
// also plays the landing; a soldier still in the fall state gets the landing states directly.
void parachute_landing(sim::SoldierAnim& s, const sim::BodyState& body) {
  if (!(std::fabs(body.velocity.y) < PARACHUTE_LAND_SPEED)) return;
  if (s.kit_factor_zero) {
    set_parachute(s, false);
  } else if (lower_is(s, "Lb_ParachuteFall")) {
    go(s, s.lower, "Lb_ParachuteHitGround");
    go(s, s.upper, "Ub_ParachuteHitGround");
  }
}

}  // namespace

uint32_t lower_flags(const sim::SoldierAnim& soldier) {
  const AnimState* s = lower_state(soldier);
  return s ? s->flags : 0;
}

Stance stance(uint32_t flags) {
  if (flags & ASM_CROUCHING) return Stance::Crouching;
  if (flags & ASM_LYING) return Stance::Lying;
  return Stance::Standing;
}

// Mixes only x and z of each axis, so heights stay. At 90 degrees a forward axis (0, 0, 1) becomes
// (1, 0, 0).
void turn_about_vertical(sim::Mat3& orientation, float degrees) {
  const double theta = static_cast<double>(degrees * DEG_TO_RAD);
  const float c = static_cast<float>(std::cos(theta));
  const float s = static_cast<float>(std::sin(theta));
  for (size_t i = 0; i < 3; ++i) {
    const Vec3 a = axis(orientation, i);
    set_axis(orientation, i, Vec3{a.x * c + a.z * s, a.y, -a.x * s + a.z * c});
  }
}

sim::Vec3 lower_body(sim::SoldierAnim& soldier, sim::BodyState& body, sim::SoldierTouch& touch,
                     const world::Ground& ground, float dt) {
  (void)ground;
  sim::SoldierAnim& s = soldier;
  parachute_fall(s, body);
  // Taken once, after the parachute check. Stance, jump and swimming below all use these flags, so
  // a stance switch made in this step changes the top speeds only in the next one.
  const uint32_t flags = lower_flags(s);
  const AnimState* lower = lower_state(s);
  // Must precede the copy: afterwards both vectors have a value for every slot, with 0 in the
  // added ones.
  s.inputs.resize(sim::INPUT_SLOTS, 0.0f);
  // The machines get this copy, so what is hidden or replaced for them leaves the player's real
  // inputs untouched.
  std::vector<float> view_values = s.inputs;
  const uint64_t view_mask = s.input_mask;
  auto view_set = [&](uint64_t i, float v) {
    if (present(s, i)) view_values[static_cast<size_t>(i)] = v;
  };
  auto view = [&](uint64_t i) { return present(s, i) ? view_values[static_cast<size_t>(i)] : 0.0f; };

  // A ladder touched this tick is taken once; the climb itself runs while `on_ladder` holds.
  if (touch.ladder_touch && s.on_ladder == 0) {
    s.on_ladder = 1;
    s.ladder = touch.ladder;
    s.ladder_material = touch.ladder_material;
    s.ladder_pending = touch.ladder_material;
  }
  touch.ladder_touch = false;

  float action = input(s, INPUT_ACTION);
  if (std::fabs(action) < 0.001f) action = 0;
  if (s.on_ladder != 0) {
    view_set(INPUT_ACTION, action);
    s.ladder_pending = 0;
  }
  // The jump test reads this copy too, so a swimmer cannot jump.
  if (flags & ASM_SWIMMING) view_set(INPUT_ACTION, 0);

  // Read before the ramp value overwrites this slot below; afterwards the key itself would be
  // lost.
  float throttle = snap(view(INPUT_THROTTLE));
  const float strafe = snap(input(s, INPUT_YAW));
  const float look_x = sane(input(s, INPUT_LOOK_X));
  const float look_y = sane(input(s, INPUT_LOOK_Y));
  const float walk = std::fabs(input(s, INPUT_WALK));
  const float fire = input(s, INPUT_FIRE);

  // The machines see the walking ramps, not the keys: a soldier is "walking forward" once his ramp is well up.
  view_set(INPUT_THROTTLE, s.walk_forward > 50 ? 1.0f : (s.walk_forward < -50 ? -1.0f : 0.0f));
  // The ramps are moved on later in the step, so these are last step's values. With steady drive
  // from rest they read 0, 20, 40, 60, and the machines see walking on the fourth step.
  view_set(INPUT_YAW, s.walk_side > 50 ? 1.0f : (s.walk_side < -50 ? -1.0f : 0.0f));

  // Needs ground contact since the last step, and is decided before the transitions can move the
  // lower channel into a jump state.
  const bool jump = touch.landed && (flags & (ASM_CROUCHING | ASM_LYING)) == 0 && present(s, INPUT_ACTION) &&
                    view(INPUT_ACTION) != 0 && (!lower || lower->sound_trigger != SOUND_JUMP);

  if (std::fabs(throttle) < 0.001f || throttle < -99999.0f || std::isnan(throttle)) throttle = 0;
  if (s.machine) {
    // Both key tests use the flags from the start of the step, so with both keys down the lie
    // request is made last.
    if (present(s, INPUT_CROUCH) && s.inputs[INPUT_CROUCH] != 0) {
      if ((flags & (ASM_SWIMMING | ASM_CLIMBING | ASM_CROUCHING | ASM_LYING)) == 0) {
        go_to(s, "Lb_StandToCrouch");
      } else if (flags & ASM_LYING) {
        go_to(s, "Lb_LieToCrouch");
      }
    }
    if (present(s, INPUT_LIE) && s.inputs[INPUT_LIE] != 0) {
      if (flags & ASM_CROUCHING) {
        go_to(s, "Lb_CrouchToLie");
      } else if (flags & ASM_LYING) {
        go_to(s, "Lb_LieToStand");
      } else if ((flags & (ASM_SWIMMING | ASM_CLIMBING)) == 0) {
        // A state with positive forward speed and the forward key held gives the running drop;
        // standing still or backing gives the plain one.
        const float s0 = lower ? lower->speeds[0] : 0.0f;
        go_to(s, s0 * throttle > 0 ? "Lb_RunStandToLie" : "Lb_StandToLie");
      }
    }
  }
  if (!touch.landed) view_set(INPUT_ACTION, 0);

  // Turning: free looking moves the view alone until it reaches its limit, then the body follows.
  const float a_fire = std::fabs(fire);
  const bool firing = a_fire >= 0.001f && a_fire <= 99999.0f;
  const float strafe_n = (std::fabs(strafe) < 0.001f || strafe < -99999.0f) ? 0.0f : strafe;
  // For dt 1/30 and a look input of 1, turn is 1, look_yaw falls by 1 and, unless firing,
  // drift_yaw falls by 2.
  float turn = dt * look_x * 30.0f;
  s.look_yaw += -30.0f * dt * look_x;
  if (firing || (turn == 0 && (strafe_n != 0 || throttle != 0))) {
    if (s.drift_yaw != 0) {
      if (firing) {
        s.drift_yaw = 0;
        s.drift_pitch = 0;
      } else {
        const float step = 150.0f * dt;
        // Clamping at 0 stops the return from overshooting; a full drift of 30 is gone in 0.2 s.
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
    view_set(INPUT_LOOK_X, 0);
    // Inside the limits a standing soldier's body stays put, while one with a movement key down
    // keeps his turn.
    if (strafe_n == 0 && throttle == 0) turn = 0;
  }

  std::array<float, 3> speeds{0, 0, 0};
  if (s.machine) {
    const InputView v{.values = view_values, .mask = view_mask};
    // The lower channel's result scales forward, turning and sideways motion, in that order; the
    // upper channel's is not used. Without a machine all three stay 0 and the ramps run down.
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
  // On setting off, the body takes over the view's offset at 3 degrees a unit: a look_yaw of -10
  // turns it by +30 and the offset restarts at 0.
  if ((forward != 0 || side != 0) && s.look_yaw != 0) {
    turn_about_vertical(body.orientation, s.look_yaw * -3.0f);
    s.look_yaw = 0;
  }

  s.walk_forward = ramp(s.walk_forward, forward);
  s.walk_side = ramp(s.walk_side, side);
  s.move_bits = static_cast<uint16_t>((s.walk_forward > 0 ? 1 : 0) | (s.walk_forward < 0 ? 2 : 0) |
                                      (s.walk_side < 0 ? 4 : 0) | (s.walk_side > 0 ? 8 : 0));
  const Stance k = stance(flags);
  if (k == Stance::Lying && s.walk_forward == 0) s.move_bits = 0;

  const float m = touch.slowed ? 0.4f : 1.0f;
  touch.slowed = false;
  const auto& top_speeds = TOP_SPEED[static_cast<size_t>(k)];
  const float top = speeds[0] * s.speed_factor * (s.walk_forward >= 1 ? top_speeds[0] : top_speeds[1]);
  const float rf = static_cast<float>(s.walk_forward) / 127.0f;
  const float rs = static_cast<float>(s.walk_side) / 127.0f;
  // Squaring makes the start gentle and loses the direction, which sign() restores. A ramp of 60
  // gives about 0.22 of top speed.
  float f = rf * rf * sign(s.walk_forward) * top * m;
  float g = rs * rs * sign(s.walk_side) * top_speeds[2] * m;
  if (walk >= 0.001f && walk <= 99999.0f && k == Stance::Standing) {
    f *= 0.33333334f;
    g *= 0.33333334f;
  }
  Vec3 v = axis(body.orientation, 2) * f + axis(body.orientation, 0) * g;
  const float v2 = base::dot(v, v);
  // Keeps diagonals from being faster: 6 forward and 4 sideways make 7.2, scaled back to 6. The
  // strict test also means v2 is above 0 when divided by.
  if (v2 > top * top) v = v * (std::fabs(top) / std::sqrt(v2));

  Vec3 result = v;
  if (s.on_ladder == 0) {
    body.gravity_scale = 1.0f;
    if (jump) {
      Vec3 h{v.x, 0, v.z};
      const float hl = length(h);
      const Vec3 d = hl > 0 ? h * (1.0f / hl) : v;
      const Vec3 n = touch.normal;
      // Jumping into a slope weakens the jump, and the cap at 1 gives no bonus downhill. Heading
      // +z against a normal of (0, 0.8, -0.6), q is 0.4 and the upward speed 1.92 instead of 6.
      const float q = std::min(1.0f, 1.0f + d.x * n.x + d.z * n.z);
      result = Vec3{0, 0, 0};
      // The factor 30 turns a wanted speed change into an acceleration that delivers it over 1/30
      // s; a quarter of the walking velocity is taken off as well.
      add_accel(body, Vec3{(0 - v.x * 0.25f) * 30.0f, (q * n.y * 6.0f - v.y * 0.25f) * 30.0f,
                           (0 - v.z * 0.25f) * 30.0f});
    } else if (touch.count == 0) {
      // In the air walking only nudges the body through this acceleration.
      add_accel(body, v * 0.75f);
    }
    if (flags & ASM_SWIMMING) add_accel(body, result * 5.0f);
  } else {
    // On a ladder the walking velocity goes straight into the body, gravity is off and zero is
    // returned.
    body.gravity_scale = 0;
    body.velocity = v;
    result = Vec3{0, 0, 0};
  }
  // Contact must be recorded anew before the next step can jump.
  touch.landed = false;
  return result;
}

void set_parachute(sim::SoldierAnim& soldier, bool open) {
  sim::SoldierAnim& s = soldier;
  if (open == s.kit_factor_zero) return;
  s.kit_factor_zero = open;
  // The new drag is only noted here; the body is not touched.
  s.pending_drag = open ? s.parachute_drag : s.normal_drag;
  go(s, s.lower, open ? "Lb_ParachuteOpen" : "Lb_ParachuteHitGround");
  go(s, s.upper, open ? "Ub_ParachuteOpen" : "Ub_ParachuteHitGround");
}

void aim(sim::SoldierAnim& soldier, float dt) {
  if (!soldier.machine) return;
  const AnimationStateMachine& m = *soldier.machine;
  const uint32_t flags = lower_flags(soldier);
  const char* pose = (flags & ASM_CROUCHING) ? "Ub_Crouch" : ((flags & ASM_LYING) ? "Ub_Lie" : "Ub_StandAim");
  soldier.upper.pose = find_state(m, pose);
  advance(soldier.lower, m, dt, "");
  // The lower channel must advance first, so that the upper one gets its new phase and not last
  // step's.
  soldier.upper.resume_phase = soldier.lower.phase;
  advance(soldier.upper, m, dt, "");
}

void upper_body(sim::SoldierAnim& soldier, sim::BodyState& body, sim::SoldierTouch& touch,
                const world::Ground& ground, float dt) {
  sim::SoldierAnim& s = soldier;
  const float water = ground.water_level_m();

  // Upright: a lying soldier leans toward the ground under him, any other one stands up straight.
  {
    const uint32_t flags = lower_flags(s);
    const Vec3 r1 = axis(body.orientation, 1);
    Vec3 r2 = axis(body.orientation, 2);
    Vec3 up{0, 1, 0};
    if (flags & ASM_LYING) {
      // Ground steeper than about 72 degrees, or a NaN normal, is replaced by the vertical.
      const Vec3 n = touch.normal.y >= 0.3f ? touch.normal : Vec3{0, 1, 0};
      up = r1 + (n - r1) * 0.1f;
    } else if (r1.y > 0.1f) {
      // Half the tilt is removed each step. A body on its side or upside down skips this and takes
      // the vertical at once, since averaging opposite directions could give a zero vector.
      up = r1 + (Vec3{0, 1, 0} - r1) * 0.5f;
    }
    if (length(up) >= 1e-6f && length(r2) >= 1e-6f) {
      up = normalised(up);
      r2 = normalised(r2);
      // Side, forward and up are rebuilt by cross products in this order, which keeps the heading
      // and makes the axes perpendicular again.
      const Vec3 r0 = normalised(base::cross(up, r2));
      r2 = normalised(base::cross(r0, up));
      const Vec3 r1n = normalised(base::cross(r2, r0));
      set_axis(body.orientation, 0, r0);
      set_axis(body.orientation, 1, r1n);
      set_axis(body.orientation, 2, r2);
    }
  }

  // Runs before aim() so that landing states set here are already played in this step.
  parachute_landing(s, body);
  aim(s, dt);

  // Swimming starts in water deeper than 0.43 m and ends in water shallower than 0.35 m; a climber never swims.
  const uint32_t flags = lower_flags(s);
  if ((flags & ASM_CLIMBING) == 0) {
    const float depth = std::max(0.0f, water - body.position.y);
    if (flags & ASM_SWIMMING) {
      if (depth >= SWIM_END_DEPTH_M) {
        // The floating depth of 0.4 m lies between the two thresholds, so a floating swimmer
        // neither stops nor restarts swimming.
        if (water > body.position.y) body.position.y = water - SWIM_FLOAT_M;
      } else if (s.machine) {
        if (auto st = find_state(*s.machine, "Lb_EndSwim")) set_state(s.lower, *st);
      }
    } else if (depth > SWIM_START_DEPTH_M && s.machine) {
      if (auto st = find_state(*s.machine, "Lb_StartSwim")) set_state(s.lower, *st);
    }
  }
}

}  // namespace anim
