// The eye and view frames. Products of the body's axes are summed in double precision and rounded once, so the
// frames do not depend on the order the compiler picks for the sums.
#include "physics/soldier/view.h"

#include <algorithm>
#include <cmath>


namespace soldier {
namespace {

// v.x·R0 + v.y·R1 + v.z·R2 in double precision, rounded to f32.
sim::Vec3 to_world(const sim::Mat3& r, sim::Vec3 v) {
  const double x = double{v.x} * r[0] + double{v.y} * r[3] + double{v.z} * r[6];
  const double y = double{v.x} * r[1] + double{v.y} * r[4] + double{v.z} * r[7];
  const double z = double{v.x} * r[2] + double{v.y} * r[5] + double{v.z} * r[8];
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

sim::Vec3 column(const sim::Mat3& m, int i) { return {m[i * 3], m[i * 3 + 1], m[i * 3 + 2]}; }

void set_column(sim::Mat3& m, int i, sim::Vec3 v) {
  m[i * 3] = v.x;
  m[i * 3 + 1] = v.y;
  m[i * 3 + 2] = v.z;
}

// The turn about the body's y axis by the yaw followed by the tilt about the turned x axis by the pitch.
sim::Mat3 look_axes(float yaw, float pitch) {
  const float psi = yaw * -3.0f * 0.017453292f;
  const float theta = pitch * -2.5f * 0.017453292f;
  const float sy = static_cast<float>(std::sin(double{psi}));
  const float cy = static_cast<float>(std::cos(double{psi}));
  const float sp = static_cast<float>(std::sin(double{theta}));
  const float cp = static_cast<float>(std::cos(double{theta}));
  return {cy, 0, -sy, sp * sy, cp, sp * cy, cp * sy, -sp, cp * cy};
}

}  // namespace

EyeFrame eye_frame(const sim::SoldierAnim& s, const sim::BodyState& body) {
  EyeFrame f;
  for (int i = 0; i < 3; ++i) set_column(f.axes, i, to_world(body.orientation, s.eye_axes[static_cast<size_t>(i)]));
  const sim::Vec3 e = to_world(body.orientation, s.eye_offset);
  f.position = {body.position.x + e.x, body.position.y + e.y, body.position.z + e.z};
  return f;
}

EyeFrame view_frame(const sim::SoldierAnim& s, const sim::BodyState& body, float offset_yaw, float offset_pitch) {
  float k = 1.0f;
  if (s.active_weapon && s.active_weapon->zoom >= 0) k = s.active_weapon->tmpl->zoom_fov;
  float pitch = s.look_pitch - offset_pitch * k;
  // A pitch that is not a number looks as far down as the limit allows.
  pitch = std::isnan(pitch) ? VIEW_PITCH_LIMIT : std::max(std::min(pitch, VIEW_PITCH_LIMIT), -VIEW_PITCH_LIMIT);
  const float yaw = s.look_yaw - offset_yaw * k;
  const sim::Mat3 local = look_axes(yaw, pitch);
  EyeFrame f;
  for (int i = 0; i < 3; ++i) set_column(f.axes, i, to_world(body.orientation, column(local, i)));
  f.position = eye_frame(s, body).position;
  return f;
}

}  // namespace soldier
