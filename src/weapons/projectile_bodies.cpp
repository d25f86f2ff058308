// Projectiles on a full body (a rolling grenade, a dropped crate): the contact pass applied to the one body, after
// every flight and hit test of the tick. A body meets the static obstacles, the other projectiles' shapes (never
// its own), the objects near it (never those it carries), the ground and the water; every contact becomes a hit of
// the projectile, and the hits that end it go to the damage code like the hits of point projectiles.
#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "base/list_room.h"
#include "physics/contact_pass.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/sim.h"
#include "weapons/projectile_bodies.h"
#include "weapons/projectile_step.h"

namespace projectile {

namespace {

using sim::Vec3;

constexpr float TILT_DEG = 10.0f;       // a lying body turns at most this much a tick towards its surface
constexpr float PAIR_MIN_RADIUS = 0.45f;  // two parts both smaller than this never meet

// The push of the body's first immersing part, carried to every other part.
contact::Carried carried_for(const sim::Mover& m, size_t part) {
  // The first immersing part decides. An immersing part gets nothing carried, and any other part
  // gets the push that the first one holds at the moment of the call. Part order therefore
  // matters: with the immersing part at index 0, the later parts see what it gathered from
  // obstacles, objects and ground in its own turn.
  for (size_t i = 0; i < m.parts.size(); ++i) {
    if (!m.parts[i].immersing) continue;
    if (i == part || m.parts[part].immersing) return {};
    return {.set = true, .push = m.parts[i].contact.push};
  }
  return {};
}

// Tests one part of the body against each part of one object. The cheap rejections come first,
// then the kinds of the two parts and the sizes of the two bodies choose how the pair is resolved.
// Nothing is returned: the caller learns what came of it from the growth of the part's impulse
// log.
void meet_object(sim::Mover& body, size_t p, sim::ControlObject& other, sim::ObjectRow row,
                 const sim::MaterialTable* materials, float dt, std::vector<contact::PairHit>& hits) {
  for (size_t k = 0; k < other.mover.parts.size(); ++k) {
    const sim::MoverPart& pa = body.parts[p];
    const sim::MoverPart& pb = other.mover.parts[k];
    // At least one part of the pair has to be an immersing one.
    if (!pa.immersing && !pb.immersing) continue;
    if (pa.bound_radius < PAIR_MIN_RADIUS && pb.bound_radius < PAIR_MIN_RADIUS) continue;
    const Vec3 ra = contact::reference_point(pa, body.body), rb = contact::reference_point(pb, other.mover.body);
    // Each side's bound radius is widened by its squared speed times a quarter of the tick. With
    // radii 0.5 and 1, the body at 10 m/s, the object at rest and a tick of 0.05 s, the limit is
    // 0.5 + 1.25 + 1 = 2.75, compared squared with the distance between the reference points.
    const float lim = pa.bound_radius + dot(body.body.velocity, body.body.velocity) * dt * 0.25f + pb.bound_radius +
                      dot(other.mover.body.velocity, other.mover.body.velocity) * dt * 0.25f;
    if (dot(ra - rb, ra - rb) > lim * lim) continue;
    // Goes on only if one of the two parts has four or more contact points.
    if (!(pa.contact_points.size() > 3 || pb.contact_points.size() >= 4)) continue;
    // The body is no row of the object table, so its side carries the detached row, while the
    // object's side carries its real one.
    const contact::Side own{.mover = &body, .part = p, .row = sim::DETACHED_ROW};
    const contact::Side theirs{.mover = &other.mover, .part = k, .row = row};
    // Two soldier parts are only moved apart through their bodies. When just one is a soldier, the
    // pair is resolved once at full weight with the soldier as first side, unless either part
    // ignores soldiers.
    if (pa.soldier_body && pb.soldier_body) {
      contact::separate_soldiers(body.body, other.mover.body);
    } else if (pa.soldier_body || pb.soldier_body) {
      if (pa.ignores_soldiers || pb.ignores_soldiers) continue;
      if (pa.soldier_body) {
        contact::collide_pair(own, theirs, materials, dt, 1.0f, hits);
      } else {
        contact::collide_pair(theirs, own, materials, dt, 1.0f, hits);
      }
    } else {
      // Without soldiers the radii of the whole bodies decide, not those of the parts. If the
      // smaller is at most a quarter of the larger, one pass at full weight is made with the
      // smaller as first side: 0.2 against 1.0 gives one pass. Otherwise, as with 0.5 against 1.0,
      // both directions run at half weight, so the weights still add up to 1.
      const float r = body.radius, rj = other.mover.radius;
      if (rj <= r) {
        if (rj <= 0.25f * r) {
          contact::collide_pair(theirs, own, materials, dt, 1.0f, hits);
        } else {
          contact::collide_pair(theirs, own, materials, dt, 0.5f, hits);
          contact::collide_pair(own, theirs, materials, dt, 0.5f, hits);
        }
      } else if (r <= 0.25f * rj) {
        contact::collide_pair(own, theirs, materials, dt, 1.0f, hits);
      } else {
        contact::collide_pair(own, theirs, materials, dt, 0.5f, hits);
        contact::collide_pair(theirs, own, materials, dt, 0.5f, hits);
      }
    }
  }
}

}  // namespace

// The test is on the squared length, so an axis shorter than about 0.000345 counts as zero.
sim::Mat3 turn_about(const sim::Mat3& orientation, Vec3 axis, float angle_deg) {
  // A zero axis (or a non-number) names no turn.
  if (!(dot(axis, axis) >= 1.1920929e-7f)) return orientation;
  return sim::axis_angle_matrix(orientation, axis, angle_deg);
}

// Uses up what the contact pass gathered for one part: the push moves the body at once, while the
// velocity fix only adds to its accelerations. Call it after all parts have been tested, because
// it changes the position and orientation that those tests read.
void apply_body_corrections(sim::MoverPart& part, sim::BodyState& body) {
  sim::ContactAccumulator& acc = part.contact;
  if (part.spring || acc.push == Vec3{}) {
    contact::apply_corrections(part, body);
    return;
  }
  body.position = body.position + acc.push;
  // Turn the body towards lying flat on what it touches: about its axis 0, then about its (turned) axis 2.
  const Vec3 n = acc.mean_normal;
  const Vec3 a0{body.orientation[0], body.orientation[1], body.orientation[2]};
  const Vec3 a2{body.orientation[6], body.orientation[7], body.orientation[8]};
  // The turn grows with the tilt: a dot product of 0.5 turns 5 degrees, and the clamp keeps a
  // longer normal from going past 10. Both turns fall to zero once the normal is at right angles
  // to axes 0 and 2, which is when it lies along axis 1.
  body.orientation = turn_about(body.orientation, a0, std::clamp(dot(n, a2), -1.0f, 1.0f) * TILT_DEG);
  // The axes are read again because the first turn has changed the orientation; the second turn
  // has to start from the new one.
  const Vec3 a0_turned{body.orientation[0], body.orientation[1], body.orientation[2]};
  const Vec3 a2_turned{body.orientation[6], body.orientation[7], body.orientation[8]};
  body.orientation = turn_about(body.orientation, a2_turned, std::clamp(dot(n, a0_turned), -1.0f, 1.0f) * -TILT_DEG);
  // Taken after the push and both turns, so that the lever arm below fits the body as it now
  // stands. A soldier part uses the bare reference point, without the mean contact offset.
  Vec3 at = contact::reference_point(part, body);
  if (!part.soldier_body) at = at + acc.mean_offset;
  // With a velocity fix of 2 and an elasticity of 0.2 this gives 2 * 1.2 * 15 = 36.
  const Vec3 a = acc.velocity_fix * ((1.0f + acc.elasticity) * 30.0f * 0.5f);
  body.accel = body.accel + a;
  // The same acceleration also spins the body, with the arm measured from its centre, which is the
  // position plus the centre offset.
  body.spin_accel = body.spin_accel + cross(at - body.position - body.centre_offset, a);
  // Cleared once used, or the next tick would apply the same correction again.
  acc.push = {};
  acc.carried_push = {};
  acc.velocity_fix = {};
}

void body_contacts(sim::Mover& m, const BodyWorld& world, std::vector<BodyContact>& out) {
  BodyScratch scratch;
  body_contacts(m, world, out, scratch);
}

// Works in two rounds. The first tests every part against obstacles, objects and ground and only
// gathers pushes and impulse entries; the second turns the entries into records and then corrects
// the body part by part. Mixing them would let the correction of one part shift the body under the
// tests of the next.
void body_contacts(sim::Mover& m, const BodyWorld& world, std::vector<BodyContact>& out, BodyScratch& scratch) {
  // Cleared before the rest test, so that a resting body leaves no contacts of an earlier call in
  // the list.
  out.clear();
  if (m.body.rest_counter < 1) return;
  // The logs must start empty, since every entry found below is reported as a contact of this
  // tick.
  for (sim::MoverPart& part : m.parts) {
    part.impulse_log.clear();
    part.contact_log.clear();
  }
  m.body.immersion = 0;
  const float dt = world.dt;
  const contact::Context context{.ground = world.ground, .statics = world.statics, .grid = world.grid,
                                 .dynamics = world.carried, .materials = world.materials};
  std::vector<contact::Candidate>& candidates = scratch.contact.candidates;
  contact::obstacle_candidates(context, m.body, m.radius, dt, true, candidates, scratch.contact.cell_items);
  // Its own shapes travel with it; it never meets them.
  std::erase_if(candidates, [&](const contact::Candidate& c) { return c.obstacle->projectile == world.self; });
  std::vector<sim::ObjectRow>& others = scratch.others;
  others.clear();
  for (uint64_t j = 0; j < world.objects->size(); ++j) {
    const sim::ObjectRow row(j);
    const sim::ControlObject& o = (*world.objects)[row];
    if (o.removed || o.in_vehicle) continue;
    if (std::find(world.left_out.begin(), world.left_out.end(), row) != world.left_out.end()) continue;
    const float v2 = dot(m.body.velocity, m.body.velocity) + dot(o.mover.body.velocity, o.mover.body.velocity);
    // A coarse test on whole bodies, with the same widening by squared speed as the pair test. At
    // 10 m/s against an object at rest and a tick of 0.05 s, the two radii grow by 1.25 m.
    const float reach = v2 * dt * 0.25f + m.radius + o.mover.radius;
    const Vec3 d = m.body.position - o.mover.body.position;
    if (reach * reach >= dot(d, d)) others.push_back(row);
  }
  const bool small = m.radius < contact::SMALL_BODY_M;
  // Which impulse entries of which part came from which object.
  std::vector<FromObject>& from_objects = scratch.from_objects;
  from_objects.clear();
  for (size_t p = 0; p < m.parts.size(); ++p) {
    const contact::Carried carried = carried_for(m, p);
    for (const contact::Candidate& c : candidates) {
      contact::resolve_obstacles(m.parts[p], m.body, *c.obstacle, c.reference, small, world.materials, carried, dt);
    }
    for (sim::ObjectRow row : others) {
      // The entries added between this size and the one after the call belong to this object. They
      // are noted by part and index, which stay valid when the log grows.
      const size_t before = m.parts[p].impulse_log.size();
      meet_object(m, p, (*world.objects)[row], row, world.materials, dt, scratch.contact.hits);
      for (size_t i = before; i < m.parts[p].impulse_log.size(); ++i) from_objects.push_back({p, i, row});
    }
    if (world.ground) {
      const float depth = contact::resolve_ground(m.parts[p], m.body, *world.ground, world.materials, carried_for(m, p));
      // Only an immersing part sets the depth; with several of them the last one stands.
      if (m.parts[p].immersing) m.body.immersion = depth;
    }
  }
  for (size_t p = 0; p < m.parts.size(); ++p) {
    sim::MoverPart& part = m.parts[p];
    const Vec3 reference = contact::reference_point(part, m.body);
    for (size_t i = 0; i < part.impulse_log.size(); ++i) {
      const sim::ImpulseEntry& e = part.impulse_log[i];
      BodyContact& c = out.emplace_back();
      // The name stays unset when the source is empty. This matters later, because apply_hit
      // treats a hit without a name by other rules than a named one.
      if (!e.source.empty()) c.name = e.source;
      c.material = static_cast<int32_t>(e.other_material);
      // Kept relative to the body's position, because the corrections still to come move the body.
      // The step adds the final position back to get the hit point.
      c.offset = reference + e.offset - m.body.position;
      c.velocity = e.impulse;
      c.normal = e.normal;
      // Entries from obstacles and ground find no match here and keep the kind the record starts
      // with.
      for (const FromObject& f : from_objects) {
        if (f.part != p || f.entry != i) continue;
        c.kind = sim::ProjectileHitKind::Object;
        c.row = f.row;
      }
    }
    // Comes after the part's log has been read and before grip, which works on the corrected body.
    apply_body_corrections(part, m.body);
    contact::grip(part, m.body, contact::GRAVITY, std::nullopt);
  }
}

void give_body_room(sim::Sim& sim, sim::Projectile& p) {
  if (!p.body) return;
  size_t entries = 0, points = 1;
  for (sim::MoverPart& part : p.body->parts) {
    contact::give_log_room(part);
    // Counts capacity, not size, as the room given is what matters: three parts with room for 16
    // entries each ask for 48 records.
    entries += part.impulse_log.capacity();
    points = std::max(points, part.contact_points.size());
  }
  for (const sim::ControlObject& o : sim.control_objects) {
    for (const sim::MoverPart& part : o.mover.parts) points = std::max(points, part.contact_points.size());
  }
  BodyScratch& scratch = sim.projectile_body_scratch;
  base::ensure_room(scratch.others, sim.control_objects.size());
  base::ensure_room(scratch.from_objects, entries);
  base::ensure_room(scratch.contacts, entries);
  base::ensure_room(scratch.contact.hits, points);
  base::ensure_room(p.hits, entries);
  // One place per projectile is enough, since each can leave the flying state only once in the
  // step.
  base::ensure_room(sim.projectile_body_hits, sim.projectiles.size());
}

void body_contacts_step(sim::Sim& sim, float dt) {
  sim.projectile_body_hits.clear();
  // These shared pointers are held to the end of the step, so the spans and raw pointers in
  // BodyWorld stay valid for every body.
  const std::shared_ptr<const std::vector<sim::Obstacle>> statics = sim::static_obstacles(sim.level);
  const std::shared_ptr<const obstacle::ObstacleSet> grid = sim::obstacle_grid(sim.level);
  const std::shared_ptr<const sim::MaterialTable> materials = sim::material_table(sim.level);
  std::vector<BodyContact>& contacts = sim.projectile_body_scratch.contacts;
  for (uint64_t r = 0; r < sim.projectiles.size(); ++r) {
    const sim::ProjectileRow row(r);
    if (sim.projectiles[row].state != sim::ProjectileState::Flying || !sim.projectiles[row].body) continue;
    // Refilled for each projectile before its BodyWorld is built, as left_out is a view of this
    // one list.
    ridden_rows(sim, row, sim.projectile_left_out);
    const BodyWorld world{.ground = &sim.level.world,
                          .statics = statics ? std::span<const sim::Obstacle>(*statics) : std::span<const sim::Obstacle>{},
                          .grid = grid.get(),
                          .carried = sim.projectile_shapes_taken,
                          .materials = materials.get(),
                          .objects = &sim.control_objects,
                          .left_out = sim.projectile_left_out,
                          .self = row,
                          .dt = dt};
    sim::Projectile& p = sim.projectiles[row];
    body_contacts(*p.body, world, contacts, sim.projectile_body_scratch);
    // The projectile takes over the corrected state before its hits are made, because the hit
    // points are built from its position.
    p.position = p.body->body.position;
    p.rotation = p.body->body.orientation;
    p.velocity = p.body->body.velocity;
    for (BodyContact& c : contacts) {
      const bool flying = p.state == sim::ProjectileState::Flying;
      apply_hit(p, sim::ProjectileHit{.kind = c.kind, .row = c.row, .name = std::move(c.name), .tick = sim.tick,
                                      .point = p.position + c.offset, .normal = c.normal, .material = c.material,
                                      .impact_velocity = c.velocity});
      // Only the contact that ends the flight is queued. apply_hit has just appended it, so it is
      // the last of the hits, and it drops the contacts that follow.
      if (flying && p.state != sim::ProjectileState::Flying) {
        sim.projectile_body_hits.push_back({.projectile = row, .kind = sim::WorkKind::Hit, .hit = p.hits.size() - 1});
      }
    }
  }
  // Handed over after every body has had its contacts, so that damage done by one hit cannot
  // change what another body meets in this pass.
  for (size_t i = 0; i < sim.projectile_body_hits.size(); ++i) hand_over(sim, sim.projectile_body_hits[i]);
}

void ridden_rows(const sim::Sim& sim, sim::ProjectileRow row, std::vector<sim::ObjectRow>& out) {
  out.clear();
  // What the projectile's spawners made rides on it: the objects in their slots and their current objects. A
  // spawner whose projectile left play has already let go of them.
  const auto add = [&out](const std::optional<sim::ObjectRef>& ref) {
    if (!ref) return;
    const sim::ObjectRow* r = std::get_if<sim::ObjectRow>(&*ref);
    // References to anything but an object row are passed over. The search keeps a row from being
    // listed twice when the last spawned object also sits in a slot.
    if (r && std::find(out.begin(), out.end(), *r) == out.end()) out.push_back(*r);
  };
  for (const sim::SpawnerState& s : sim.spawners) {
    // The owner's row is compared as a bare number, so the kind has to match too: another kind of
    // owner may have the same number.
    if (s.owner.kind != sim::SpawnerOwnerKind::Projectile || s.owner.row != row.value) continue;
    for (const std::optional<sim::ObjectRef>& slot : s.spawned) add(slot);
    add(s.last_spawned);
  }
}

}  // namespace projectile
