// Friction and drive after a part's contacts are applied: resistance damps, the part sticks below a static limit
// and slides at a sliding limit above it, wheels roll along their first axis and driven wheels aim at their
// engine's speed. Springs pull a suspended part towards its anchor. The grip's forces are averaged over the parts
// of the tick through the body's grip count.
#include <algorithm>
#include <cmath>

#include "physics/contact_pass.h"
#include "sim/frames.h"

namespace contact {
namespace {

using sim::Vec3;

// Works out, part by part, the change of velocity that friction or an engine asks for at the
// contact, limits it, and adds it to the body as an acceleration. part_pass is the entry: for each
// part it runs apply_corrections and then grip, and gathers a demand from each driven wheel for
// the engine side. Springs run in a second loop because grip still reads the spring correction
// that attachment_spring clears. The contact accumulator is used up by a grip, so it has to be
// filled again before the next one.
constexpr uint8_t ROLL_GRIP = 0x02, ENGINE_GRIP = 0x04, DUMMY_GRIP = 0x20, STICKING = 0x80;
constexpr float MIN_CHANGE2 = 1e-6f;
constexpr float G_UNITS = 0.101833f;  // gravity in units of 9.82 m/s²

Vec3 without_normal(Vec3 u, Vec3 n) {
  const float n2 = dot(n, n);
  return n2 == 0 ? u : u - n * (dot(u, n) / n2);
}

Vec3 scaled_to(Vec3 v, float length) { return v * (std::fabs(length) / std::sqrt(dot(v, v))); }

Vec3 axis(const sim::Mat3& m, size_t i) { return {m[i * 3], m[i * 3 + 1], m[i * 3 + 2]}; }

Vec3 projection(Vec3 u, Vec3 d) {
  const float d2 = dot(d, d);
  return d2 == 0 ? Vec3{} : d * (dot(u, d) / d2);
}

}  // namespace

GripResult grip(sim::MoverPart& part, sim::BodyState& body, float gravity,
                const std::optional<sim::DriveInfo>& default_drive) {
  sim::ContactAccumulator& acc = part.contact;
  const std::optional<sim::DriveInfo> drive =
      part.drive.kind == sim::DriveKind::None ? default_drive : std::optional(part.drive);
  const uint8_t flag = part.contact_flag;
  // Leaves at once, with the accumulator and the sticking bit untouched.
  if ((flag & ENGINE_GRIP) && (flag & DUMMY_GRIP)) return {};
  if (flag == 0 || acc.count == 0) {
    part.grip_state = 0;
    return {};
  }
  const sim::Frame world = part_world_transform(part, body);
  Vec3 r = world.position;
  if (part.spring) r = r + part.spring_state.correction;

  const float f = acc.friction;
  Vec3 n;
  float ls = 0, lk = 0;
  if (part.soldier_body) {
    n = acc.best_normal;
    const float y5 = n.y * n.y * n.y * n.y * n.y;
    // The limits are velocity changes for a thirtieth of a second. The fifth power makes a
    // soldier's grip fade fast on slopes: at friction 1 the static limit is about 2.36 m/s on the
    // level, but at a normal of 0.8 upwards only a third of that is left.
    ls = y5 * f * 7.2f * 9.82f / 30.0f;
    lk = y5 * f * 4.8f * 9.82f / 30.0f;
  } else {
    n = acc.mean_normal;
    ls = n.y * f * 2.25f * 9.82f / 30.0f;
    lk = n.y * f * 1.5f * 9.82f / 30.0f;
  }
  Vec3 u = acc.mean_velocity - acc.walk_velocity_last;
  // Includes what gravity adds in a thirtieth of a second. On level ground it drops out with the
  // normal part; on a slope the share along the surface stays, and friction has to hold it.
  u.y += gravity / 30.0f;
  u = without_normal(u, n);

  if (acc.resistance > 0) {
    const Vec3 damp = u * (-acc.resistance);
    body.accel = body.accel + damp;
    body.spin_accel = body.spin_accel + cross(body.centre_offset * -1.0f, damp);
  }

  // The mode in force decides, so that a driver's roll grip holds from the first contact on.
  const uint8_t state = static_cast<uint8_t>((part.grip_state & STICKING) | flag);
  Vec3 change{};
  bool hit = false;
  bool grips = true;
  Vec3 roll_axis{};
  if (!(state & ENGINE_GRIP) && !(state & ROLL_GRIP)) {
    change = u * -1.0f;
  } else if (!(state & ENGINE_GRIP)) {
    const Vec3 d = without_normal(axis(world.rotation, 0), n);
    // Only the slip along the part's first axis is resisted, so the wheel rolls freely across it.
    change = projection(u, d) * -1.0f;
  } else if (!part.under_engine) {
    // No force, yet the part is still counted below, so it dilutes the average of the other grips.
    grips = false;
  } else {
    roll_axis = sim::multiply(world.rotation, part.roll_axis);
    // With no drive, or while reversing is set, the target stays zero and the wheel works against
    // all of its slip.
    Vec3 target{};
    if (drive && !drive->reversing) {
      float s = drive->output;
      float v = part.rolling_speed;
      if (part.spring) v += dot(part.spring_state.correction, sim::multiply(body.orientation, part.roll_offset));
      if (drive->kind != sim::DriveKind::Wheeled && v != 0) {
        // Drive falls as the wheel turns forwards and rises when it turns backwards. With output 1
        // and rpm_share 0.4, forwards gives 0.4, and backwards gives 1.6, which is clamped to 1.
        const float k = v > 0 ? -1.5f * drive->rpm_share : 1.5f * drive->rpm_share;
        s = std::clamp((1.0f + k) * drive->output, -1.0f, 1.0f);
      }
      s *= drive->drive_ratio;
      // While gear_timer runs, part of the target is the wheel's present motion: at 1 half of it,
      // at 0 none, leaving just the engine's speed.
      const float h = 0.5f * drive->gear_timer;
      target = without_normal(projection(u, roll_axis) * h + roll_axis * ((1.0f - h) * s), n);
    }
    change = target - u;
    hit = true;
  }

  if (grips) {
    const float c2 = dot(change, change);
    // Sticking holds up to ls, but once sliding a part must get down to lk to stick again. On the
    // level at friction 1, a vehicle part has limits of about 0.74 and 0.49: a demand of 0.6 is
    // met in full while sticking and cut to 0.49 while sliding. MIN_CHANGE2 lets tiny changes
    // stick and keeps scaled_to from dividing by zero.
    if (part.grip_state & STICKING) {
      if (c2 > ls * ls && c2 > MIN_CHANGE2) {
        part.grip_state &= static_cast<uint8_t>(~STICKING);
        change = scaled_to(change, ls);
        const float s2 = dot(change, change);
        if (s2 > lk * lk && s2 > MIN_CHANGE2) change = scaled_to(change, lk);
      }
    } else if (c2 <= lk * lk || c2 <= MIN_CHANGE2) {
      part.grip_state |= STICKING;
    } else {
      change = scaled_to(change, lk);
    }
  }
  Vec3 at = r;
  if (!part.soldier_body) at = at + acc.mean_offset;
  const Vec3 lever = at - body.position;
  const Vec3 a = change * 30.0f;
  const float k = body.grip_count;
  // Running average over the grips so far: with one earlier grip of 6, a new 12 gives 9. The count
  // goes up only after both averages have used it.
  body.contact_accel = (a + body.contact_accel * k) * (1.0f / (k + 1.0f));
  body.contact_spin_accel = (cross(lever, a) + body.contact_spin_accel * k) * (1.0f / (k + 1.0f));
  body.grip_count = k + 1.0f;

  acc.walk_velocity_last = {};
  acc.mean_normal = {};
  acc.mean_velocity = {};
  acc.mean_offset = {};
  acc.count = 0;
  acc.best_normal = {};
  if (!hit) return {};
  return {.hit = true, .force = change, .axis = roll_axis};
}

void attachment_spring(sim::MoverPart& part, sim::BodyState& body, float gravity, float dt) {
  if (!part.spring) return;
  const sim::Mat3& p = body.orientation;
  const Vec3 origin = sim::multiply(p, part.frame.position);
  const Vec3 w = sim::multiply(p, sim::multiply(part.frame.rotation, part.spring->offset.position));
  const Vec3 anchor = origin - w;
  // The anchor terms cancel, so the stretch is the negated correction.
  const Vec3 s = origin - (anchor + w) - part.spring_state.correction;
  // Damping acts on the change in stretch since the last call and drops out when dt is zero, which
  // avoids a division by zero.
  Vec3 force = (s - part.spring_state.last_stretch) * (dt == 0 ? 0.0f : part.spring->damping / dt) -
               s * ((gravity * G_UNITS) * part.spring->strength);
  part.spring_state.last_stretch = s;
  part.spring_state.correction = {};
  part.spring_state.point = origin;
  part.spring_state.force = force * -1.0f;
  body.accel = body.accel - force;
  body.spin_accel = body.spin_accel + cross(origin - body.centre_offset, force * -1.0f);
}

std::vector<WheelDemand> part_pass(sim::Mover& mover, float gravity, float dt,
                                   const std::optional<sim::DriveInfo>& default_drive) {
  std::vector<WheelDemand> demands;
  part_pass(mover, gravity, dt, default_drive, demands);
  return demands;
}

void part_pass(sim::Mover& mover, float gravity, float dt,
               const std::optional<sim::DriveInfo>& default_drive, std::vector<WheelDemand>& demands) {
  // Emptied first, so the caller can pass the same vector every tick and reuse its storage.
  demands.clear();
  for (sim::MoverPart& part : mover.parts) {
    apply_corrections(part, mover.body);
    const GripResult g = grip(part, mover.body, gravity, default_drive);
    if (!g.hit) continue;
    demands.push_back({.demand = g.force,
                       .axis = g.axis,
                       .engine = part.drive.kind == sim::DriveKind::None ? std::nullopt
                                                                           : std::optional(part.drive.engine)});
  }
  if (mover.body.rest_counter > 0) {
    for (sim::MoverPart& part : mover.parts) attachment_spring(part, mover.body, gravity, dt);
  }
}

}  // namespace contact
