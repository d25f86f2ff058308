// The rigid-body step. Every non-finite accumulator is zeroed as a whole vector and every over-long one is scaled
// or left out, so no NaN reaches position, velocity or orientation from the accumulators.
#include "physics/physics.h"

#include <algorithm>
#include <cmath>

#include "sim/geometry.h"

namespace physics {
namespace {

using sim::Vec3;

float length2(Vec3 v) { return dot(v, v); }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 finite_or_zero(Vec3 v) { return finite(v) ? v : Vec3{}; }

// Callers first check that the length exceeds the limit, since a zero vector would divide by zero.
// A finite vector whose squared length overflows comes out as zero, because limit / infinity is 0.
Vec3 scaled_to(Vec3 v, float limit) {
  const float length = std::sqrt(length2(v));
  return v * (limit / length);
}

Vec3 axis(const sim::Mat3& m, size_t i) { return {m[i * 3], m[i * 3 + 1], m[i * 3 + 2]}; }

// The projection of v on axis i of the orientation; zero for an axis whose squared length is not a positive
// finite number.
Vec3 projection(Vec3 v, const sim::Mat3& m, size_t i) {
  const Vec3 a = axis(m, i);
  const float a2 = length2(a);
  // Written as a negated test so that a NaN length is refused too.
  if (!(a2 > 0) || !std::isfinite(a2)) return {};
  // Dividing by the squared length cancels the axis's own scale: v = (0, 3, 0) on axis (0, 2, 0)
  // gives 6 / 4 = 1.5, and 1.5 times the axis is (0, 3, 0) again.
  return a * (dot(v, a) / a2);
}

// Drops what was gathered while the body rested, so it cannot burst out on waking. No gravity is
// added here, as its squared length (about 217 at scale 1) would pass REST_ACCEL2 and wake the
// body on the next step.
void rest_exit(sim::BodyState& body) {
  body.velocity = {};
  body.spin = {};
  body.accel = {};
  body.spin_accel = {};
  body.contact_accel = {};
  body.contact_spin_accel = {};
  body.grip_count = 0;
}

// True when the step goes on; false when the body takes the rest exit.
bool awake(sim::BodyState& body) {
  if (body.rest_counter < 0) return false;
  const bool active = length2(body.accel) >= REST_ACCEL2 || length2(body.velocity) >= REST_MOTION2 ||
                      length2(body.spin) >= REST_MOTION2;
  if (active) {
    body.rest_counter = sim::REST_COUNTER_AWAKE;
    return true;
  }
  // From a counter of 3, two quiet steps still run (2, then 1); the third reaches 0 and takes the
  // rest exit.
  if (body.rest_counter == 0) return false;
  body.rest_counter -= 1;
  return body.rest_counter != 0;
}

void drag(sim::BodyState& body) {
  if (!(body.drag > 0)) return;
  if (body.simple_drag) {
    // Linear in the speed relative to the medium, with no effect on spin.
    const float k = body.drag * 0.1f / body.mass;
    body.accel = body.accel - (body.velocity - body.medium_velocity) * k;
    return;
  }
  if (!body.shaped) return;
  const Vec3 s = body.box ? body.box->max - body.box->min : Vec3{};
  // One area per box axis, for the face that axis meets: a 2 x 1 x 4 box gives ax = 3.14, ay =
  // 6.28 and az = 1.57.
  const float ax = 0.785f * s.y * s.z;
  const float ay = 0.785f * s.x * s.z;
  const float az = 0.785f * s.x * s.y;
  float f = std::min(body.immersion / s.y, 1.0f);
  // 0 / 0, as for a missing box with no immersion, counts as fully immersed; without a box the
  // areas are 0 anyway.
  if (std::isnan(f)) f = 1.0f;
  // Blends from 1 in air to WATER_DRAG under water; half immersed gives 12.5 + 0.5 = 13.
  const float w = WATER_DRAG * f + (1.0f - f);
  const Vec3 u = body.velocity * w - body.medium_velocity;
  // The length of u here and u itself below make the drag grow with the square of the speed; the
  // minus sign turns it against the motion.
  const float k = -std::sqrt(length2(u)) * body.drag / body.mass;
  const sim::Mat3& m = body.orientation;
  body.accel = body.accel + (projection(u, m, 0) * ax + projection(u, m, 1) * ay + projection(u, m, 2) * az) * k;
  const float kw = -w * std::sqrt(length2(body.spin)) * body.drag / body.mass;
  // Turning about one axis is resisted by the faces of the other two.
  const Vec3 turn = projection(body.spin, m, 0) * (ay + az) + projection(body.spin, m, 1) * (az + ax) +
                    projection(body.spin, m, 2) * (ax + ay);
  body.spin_accel = body.spin_accel + turn * kw;
}

Vec3 spin_change(const sim::BodyState& body, float dt) {
  if (body.shaped) {
    const Vec3 contact = length2(body.contact_spin_accel) > CONTACT_SPIN_LIMIT2 ? Vec3{} : body.contact_spin_accel;
    const Vec3 t = contact + body.spin_accel;
    const Vec3 s = body.box ? body.box->max - body.box->min : Vec3{};
    const float third = 1.0f / 3.0f;
    const float ix = ((s.z * s.z + s.y * s.y) * third) * body.inertia.x;
    const float iy = ((s.x * s.x + s.z * s.z) * third) * body.inertia.y;
    const float iz = ((s.y * s.y + s.x * s.x) * third) * body.inertia.z;
    const sim::Mat3& m = body.orientation;
    const Vec3 d =
        projection(t, m, 2) * (dt / iz) + projection(t, m, 1) * (dt / iy) + projection(t, m, 0) * (dt / ix);
    // A shaped body without a box has zero ix, iy and iz, so d is not finite and the spin stays
    // unchanged.
    return finite_or_zero(d);
  }
  // An unshaped body uses one divisor for every direction, and a change longer than 1000 is
  // dropped whole.
  const Vec3 d = (body.spin_accel + body.contact_spin_accel) * (dt / 0.0314f);
  if (length2(d) > 1000000.0f || !finite(d)) return {};
  return d;
}

}  // namespace

void settle(sim::BodyState& body, float dt) {
  if (!awake(body)) {
    rest_exit(body);
    return;
  }
  // Drag runs before the clean-up below, so a non-finite result, such as from a zero mass, is
  // zeroed with the rest.
  drag(body);
  body.accel = finite_or_zero(body.accel);
  body.contact_accel = finite_or_zero(body.contact_accel);
  if (length2(body.accel) > ACCEL_LIMIT * ACCEL_LIMIT) body.accel = scaled_to(body.accel, ACCEL_LIMIT);
  const Vec3 contact = length2(body.contact_accel) > CONTACT_ACCEL_LIMIT2 ? Vec3{} : body.contact_accel;
  body.velocity = (body.velocity + body.accel * dt) + contact * dt;
  // Uses the velocity just updated: from rest with accel.y = -14.73 and dt = 0.1, velocity becomes
  // -1.473 and the body drops 0.1473.
  body.position = body.position + body.velocity * dt;
  body.accel = {};
  body.contact_accel = {};
  body.grip_count = 0;

  body.contact_spin_accel = finite_or_zero(body.contact_spin_accel);
  body.spin_accel = finite_or_zero(body.spin_accel);
  if (length2(body.spin_accel) > ACCEL_LIMIT * ACCEL_LIMIT) {
    body.spin_accel = scaled_to(body.spin_accel, ACCEL_LIMIT);
  }
  const Vec3 d = spin_change(body, dt);
  body.spin = {static_cast<float>(static_cast<double>(body.spin.x) + static_cast<double>(d.x)),
               static_cast<float>(static_cast<double>(body.spin.y) + static_cast<double>(d.y)),
               static_cast<float>(static_cast<double>(body.spin.z) + static_cast<double>(d.z))};
  const double sx = body.spin.x, sy = body.spin.y, sz = body.spin.z;
  const double spin2 = sx * sx + sy * sy + sz * sz;
  // The threshold also keeps 1 / speed finite. Spin is in radians per second and the angle in
  // degrees: speed 2 over 0.05 s turns 5.73 degrees.
  if (spin2 > 0.000001) {
    const float speed = static_cast<float>(std::sqrt(spin2));
    const float angle = speed * dt * DEGREES_PER_RADIAN;
    body.orientation = sim::axis_angle_matrix(body.orientation, body.spin * (1.0f / speed), angle);
  }
  body.spin_accel = {};
  body.contact_spin_accel = {};
  // Assigned last, so pushes made before the next step add to gravity, and the next rest test sees
  // their sum.
  body.accel = {0, GRAVITY * body.gravity_scale, 0};
}

void settle_mover(sim::Mover& mover, float dt) {
  if (!sim::has_soldier_body(mover)) {
    settle(mover.body, dt);
    return;
  }
  // The saved counter still decides whether this step moves the body; only the change settle makes
  // to it is undone.
  const int32_t rest = mover.body.rest_counter;
  mover.body.spin = {};
  mover.body.spin_accel = {};
  settle(mover.body, dt);
  mover.body.rest_counter = rest;
}

void push(sim::BodyState& body, sim::Vec3 point, sim::Vec3 force) {
  // With a negative counter the push is still added below, but the next settle clears it unused.
  if (body.rest_counter >= 0) body.rest_counter = sim::REST_COUNTER_AWAKE;
  body.accel = body.accel + force;
  body.spin_accel = body.spin_accel + cross(point - body.position - body.centre_offset, force);
}

}  // namespace physics
