// Small helpers the soldier's animation steps share: input slots, axes of an orientation, pushes on the body and
// the lookup of literal states.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "physics/anim/channel.h"
#include "sim/body.h"
#include "sim/soldier.h"

namespace anim::detail {

inline bool present(const sim::SoldierAnim& s, uint64_t i) {
  return i < sim::INPUT_SLOTS && i < s.inputs.size() && ((s.input_mask >> i) & 1u) != 0;
}

inline float input(const sim::SoldierAnim& s, uint64_t i) {
  return present(s, i) ? s.inputs[static_cast<size_t>(i)] : 0.0f;
}

// An input counts as pressed when it was given and is above 0.5.
inline bool pressed(const sim::SoldierAnim& s, uint64_t i) { return present(s, i) && input(s, i) > 0.5f; }

inline float length(sim::Vec3 v) { return std::sqrt(base::dot(v, v)); }

inline sim::Vec3 axis(const sim::Mat3& m, size_t i) { return sim::Vec3{m[3 * i], m[3 * i + 1], m[3 * i + 2]}; }

inline void set_axis(sim::Mat3& m, size_t i, sim::Vec3 v) {
  m[3 * i] = v.x;
  m[3 * i + 1] = v.y;
  m[3 * i + 2] = v.z;
}

inline sim::Vec3 normalised(sim::Vec3 v) {
  const float l = length(v);
  return l < 1e-6f ? v : v * (1.0f / l);
}

// The lower bound first, then the upper: a range whose bounds cross still gives one answer.
inline float bound(float v, float lo, float hi) {
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
  return v;
}

// Adds an acceleration at the body's position; it turns the body about its centre point.
inline void add_accel(sim::BodyState& body, sim::Vec3 a) {
  body.accel = body.accel + a;
  body.spin_accel = body.spin_accel + base::cross(body.centre_offset * -1.0f, a);
}

const AnimState* lower_state(const sim::SoldierAnim& s);
// The channel to the state of that name; nothing when the machine has none.
void go(sim::SoldierAnim& s, AnimChannel& channel, std::string_view name);
bool lower_is(const sim::SoldierAnim& s, std::string_view name);

}  // namespace anim::detail
