// Projectiles against the control objects: the hit test on soldiers' bones and vehicles' parts, the proximity fuse,
// and the nearest surface along a segment that places a soldier's strike. Objects are walked in row order, so the
// first of equal hits is the lower row.
#include <cmath>
#include <utility>

#include "physics/soldier_animation.h"
#include "sim/obstacle/segment_tests.h"
#include "weapons/projectile_hits.h"
#include "weapons/projectile_internal.h"

namespace projectile {

using internal::Best;
using internal::sphere_reaches;

namespace {

// A seat shows its soldier outside the vehicle when it has a seated animation; only such a soldier can be hit.
bool exposed(const Objects& objects, const sim::ControlObject& soldier) {
  if (!soldier.in_vehicle || !objects.contains(*soldier.in_vehicle)) return false;
  const sim::ControlObject& vehicle = objects[*soldier.in_vehicle];
  return soldier.seat < vehicle.seats.size() && vehicle.seats[soldier.seat].animation.has_value();
}

// Offers every hit of the segment on one object. The impact velocity is the projectile's velocity less the
// object's at the hit: the carrier's velocity for a bone, the body's velocity and spin at the point for a part.
void offer_object_hits(const sim::ControlObject& o, sim::ObjectRow row, sim::Vec3 start, sim::Vec3 d,
                       sim::Vec3 v, sim::Vec3 carrier_velocity, Best& best, std::vector<sim::HitRecord>& scratch) {
  scratch.clear();
  skeleton::soldier_segment_hit(o, start, d, scratch);
  for (const sim::HitRecord& h : scratch) {
    if (h.kind == sim::HitKind::None || !best.wins(h.point)) continue;
    sim::ProjectileHit hit{.kind = sim::ProjectileHitKind::Object, .row = row, .name = o.template_name,
                           .point = h.point, .normal = h.normal, .material = static_cast<int32_t>(h.material)};
    if (h.bone_flag != 0) {
      hit.part = h.bone;
      hit.impact_velocity = v - carrier_velocity;
    } else {
      const sim::BodyState& b = o.mover.body;
      hit.impact_velocity = v - (b.velocity + cross(b.spin, h.point - b.position));
    }
    best.offer(std::move(hit));
  }
}

}  // namespace

void test_objects(const Objects& objects, std::optional<sim::ObjectRow> owner, sim::Vec3 p, sim::Vec3 v, float dt,
                  Best& best, std::vector<sim::HitRecord>& scratch) {
  for (uint64_t j = 0; j < objects.size(); ++j) {
    const sim::ObjectRow row(j);
    const sim::ControlObject& o = objects[row];
    if (o.removed || owner == row) continue;
    sim::Vec3 moving = o.mover.body.velocity;
    if (o.in_vehicle) {
      // A soldier inside the vehicle that fired is never hit by its shot, nor one in an enclosed seat.
      if (owner == *o.in_vehicle || !exposed(objects, o)) continue;
      moving = objects[*o.in_vehicle].mover.body.velocity;
    }
    const sim::Vec3 d = (v - moving) * dt;
    const sim::Vec3 start = p - d;
    if (!sphere_reaches(o.mover.body.position, o.mover.radius, start, d)) continue;
    offer_object_hits(o, row, start, d, v, moving, best, scratch);
  }
}

bool proximity_fuse(const sim::Projectile& p, const Objects& objects, bool under_water) {
  const sim::ProjectileTemplate& t = *p.projectile_template;
  const float r = t.explode_near_enemy_distance;
  if (!(r > 0) || !(static_cast<double>(t.proximity_fuse_primer) < p.time_alive) || objects.empty()) return false;
  const float mass = p.body ? p.body->body.mass : t.mass;
  for (const sim::ControlObject& o : objects) {
    if (o.removed || o.in_vehicle || o.soldier_anim) continue;
    const sim::Vec3 off = o.mover.body.position - p.position;
    if (dot(off, off) > r * r) continue;
    const float m = o.mover.body.mass;
    if (under_water) {
      if (m >= FUSE_MASS_UNDER_WATER) return true;
      continue;
    }
    const sim::Vec3 speed = o.mover.body.velocity;
    if (mass < m && m <= FUSE_MASS_MAX && dot(speed, speed) >= FUSE_SPEED2) return true;
  }
  return false;
}

std::optional<sim::Vec3> surface_point(const world::GroundCast* ground, std::span<const sim::Obstacle> statics,
                                       std::span<const sim::Obstacle> carried, const Objects& objects,
                                       sim::Vec3 start, sim::Vec3 delta, std::optional<sim::ObjectRow> exclude,
                                       std::vector<sim::HitRecord>& scratch) {
  std::optional<sim::Vec3> nearest;
  float nearest_d2 = 0;
  const auto offer = [&](sim::Vec3 point) {
    const sim::Vec3 off = point - start;
    const float d2 = dot(off, off);
    if (nearest && !(d2 < nearest_d2)) return;
    nearest = point;
    nearest_d2 = d2;
  };
  for (const std::span<const sim::Obstacle> list : {statics, carried}) {
    for (const sim::Obstacle& o : list) {
      if (o.projectile_group || o.meshes.empty() || !sphere_reaches(o.centre, o.radius, start, delta)) continue;
      const sim::CollisionMesh& mesh = *o.meshes[o.meshes.size() > 1 ? 1 : 0];
      const obstacle::SegmentHit h =
          obstacle::segment_hit(mesh, o.rotation, o.position, o.scale, start, delta, false, PASS_MATERIAL);
      if (h.hit) offer(h.point);
    }
  }
  for (uint64_t j = 0; j < objects.size(); ++j) {
    const sim::ControlObject& o = objects[sim::ObjectRow(j)];
    if (o.removed || o.in_vehicle || exclude == sim::ObjectRow(j)) continue;
    if (!sphere_reaches(o.mover.body.position, o.mover.radius, start, delta)) continue;
    scratch.clear();
    skeleton::soldier_segment_hit(o, start, delta, scratch);
    for (const sim::HitRecord& h : scratch) {
      if (h.kind != sim::HitKind::None) offer(h.point);
    }
  }
  if (ground) {
    if (const std::optional<world::TerrainHit> t = ground->segment_hit(start, delta)) offer(t->point);
  }
  return nearest;
}

}  // namespace projectile
