// The resolvers of one part's contacts: against an obstacle's collision mesh and against the terrain and the
// water. Each contact feeds the accumulator and the logs; only the corrections move the body, once per part
// after all its contacts.
#include <algorithm>
#include <cmath>

#include "physics/contact_internal.h"
#include "physics/contact_pass.h"
#include "sim/frames.h"
#include "sim/obstacle/segment_tests.h"
#include "world/ground.h"

namespace contact {
namespace {

using sim::Vec3;
using internal::point_material;
using internal::scaled;
using internal::unit_or_zero;

Vec3 rotate(const sim::Mat3& m, Vec3 v) { return sim::multiply(m, v); }

// The velocity of the body at a world point: its own velocity plus the turn about body.position.
// The point must be in world coordinates, not relative to the part.
Vec3 point_velocity(const sim::BodyState& body, Vec3 at) {
  return body.velocity + cross(body.spin, at - body.position);
}

// The points a part tests: all of them with four or more, else its first.
size_t tested_points(const sim::MoverPart& part) {
  // With three points only the first is tested; the min keeps a part without points at zero, so no
  // caller reads an empty list.
  return part.contact_points.size() < 4 ? std::min<size_t>(1, part.contact_points.size()) : part.contact_points.size();
}

// Keeps the most upward normal so far, and on a tie the earlier one. The count grows only in
// accumulate, so this must run before the contact is accumulated: otherwise the first contact
// would be compared with a stale best normal instead of replacing it.
void best_normal(sim::ContactAccumulator& acc, Vec3 n, bool terrain) {
  if (acc.count == 0 || n.y > acc.best_normal.y) {
    acc.best_normal = n;
    acc.normal = n;
    acc.terrain = terrain;
  }
  // A normal with y above 0.1 belongs to a surface less than about 84 degrees from level, so steep
  // slopes still count as landed and sheer walls do not.
  if (acc.best_normal.y > 0.1f) acc.landed = true;
  acc.touching = true;
}

// The ladder as the climber sees it: the mesh's scaled extent and the obstacle's frame.
sim::LadderFrame ladder_frame(const sim::Obstacle& o) {
  // The extent is scaled but not rotated: it stays in the obstacle's own axes, and a reader needs
  // the origin and the axes below to place it in the world.
  sim::LadderFrame f;
  f.min = {o.local_min.x * o.scale.x, o.local_min.y * o.scale.y, o.local_min.z * o.scale.z};
  f.max = {o.local_max.x * o.scale.x, o.local_max.y * o.scale.y, o.local_max.z * o.scale.z};
  f.origin = o.position;
  for (size_t i = 0; i < 3; ++i) f.axes[i] = Vec3{o.rotation[3 * i], o.rotation[3 * i + 1], o.rotation[3 * i + 2]};
  return f;
}

// The count is the number of values already in the mean, so the caller raises it only afterwards.
// A mean of 2 over 3 values that takes a 6 becomes (2 * 3 + 6) / 4 = 3.
void running_mean(Vec3& mean, Vec3 v, int32_t count) {
  const float k = static_cast<float>(count);
  mean = (mean * k + v) * (1.0f / (k + 1.0f));
}

}  // namespace

Material material(const sim::MaterialTable* table, uint32_t index) {
  // Without a table the three values are 1.0 each, so contacts still work.
  if (!table) return {};
  auto it = table->materials.find(index);
  if (it == table->materials.end()) it = table->materials.find(0);
  if (it == table->materials.end()) return {};
  return {.friction = it->second.friction, .elasticity = it->second.elasticity, .resistance = it->second.resistance};
}

// Worked out anew from the body on each call, so a frame kept from before a correction no longer
// fits once the body has moved.
sim::Frame part_world_transform(const sim::MoverPart& part, const sim::BodyState& body) {
  return {.rotation = sim::multiply(body.orientation, part.frame.rotation),
          .position = rotate(body.orientation, part.frame.position) + body.position};
}

sim::Vec3 reference_point(const sim::MoverPart& part, const sim::BodyState& body) {
  return part_world_transform(part, body).position;
}

float merge(float stored, float candidate) {
  if (stored == 0) return candidate;
  const bool same = candidate != 0 && ((stored > 0) == (candidate > 0));
  if (same) return std::fabs(candidate) > std::fabs(stored) ? candidate : stored;
  return stored + candidate;
}

void accumulate(sim::ContactAccumulator& acc, uint8_t& grip_state, Vec3 offset, Vec3 velocity, Vec3 normal,
                float depth, const Material& own, const Material& other, uint8_t contact_flag,
                const Carried& carried) {
  const float n2 = dot(normal, normal);
  // The change that cancels the velocity along the normal: falling at 3 onto level ground gives 3
  // upwards. Dividing by the squared length lets the normal be of other than unit length, and a
  // zero normal gives no fix instead of a division by zero.
  const Vec3 fix = n2 == 0 ? Vec3{} : normal * (-dot(velocity, normal) / n2);
  // Depth is negative below a surface, so the minus turns it into a push along the normal: -0.2 on
  // level ground lifts by 0.2.
  const Vec3 push = normal * (-depth);
  acc.velocity_fix = {merge(acc.velocity_fix.x, fix.x), merge(acc.velocity_fix.y, fix.y),
                      merge(acc.velocity_fix.z, fix.z)};
  acc.push = {merge(acc.push.x, push.x), merge(acc.push.y, push.y), merge(acc.push.z, push.z)};
  // The three means need the count from before this contact, so it is raised after them.
  running_mean(acc.mean_normal, normal, acc.count);
  running_mean(acc.mean_velocity, velocity, acc.count);
  running_mean(acc.mean_offset, offset, acc.count);
  acc.count += 1;
  // The mix is overwritten, not averaged over contacts: the last contact decides. Friction 1.0
  // against 0.4 gives 0.7.
  acc.friction = (own.friction + other.friction) * 0.5f;
  acc.elasticity = (own.elasticity + other.elasticity) * 0.5f;
  acc.resistance = (own.resistance + other.resistance) * 0.5f;
  // The top bit of the grip state survives a contact; the lower bits are replaced by the part's
  // contact flag.
  grip_state = static_cast<uint8_t>((grip_state & 0x80) | contact_flag);
  if (carried.set) acc.carried_push = carried.push;
}

// Tests a segment from the body's earlier place to each tested point against one mesh. The body
// itself is not moved here, so the frame taken at the top holds for all points.
void resolve_obstacles(sim::MoverPart& part, sim::BodyState& body, const sim::Obstacle& obstacle, uint64_t reference,
                       bool small, const sim::MaterialTable* materials, const Carried& handed, float dt) {
  if (part.contact_points.empty() || obstacle.meshes.empty()) return;
  const sim::Frame t = part_world_transform(part, body);
  const Vec3 r = t.position;
  // Where the body was one step ago, by its present velocity. All points share this start, so a
  // fast body still crosses a thin mesh with its segments.
  const Vec3 start = body.position - body.velocity * dt;
  const sim::CollisionMesh& mesh = *obstacle.meshes[small && obstacle.meshes.size() > 1 ? 1 : 0];
  // An immersing part is a source of the carried push, so it takes none itself.
  const Carried carried = part.immersing ? Carried{} : handed;
  const size_t n = tested_points(part);
  internal::log_room(part, n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 end = rotate(t.rotation, scaled(part.contact_points[i], part.shape_scale)) + r;
    const obstacle::SegmentHit hit = obstacle::segment_hit(mesh, obstacle.rotation, obstacle.position, obstacle.scale,
                                                           start, end - start, false, std::nullopt);
    if (hit.hit == 0) continue;
    const Vec3 v = point_velocity(body, hit.point);
    // The limit is on the squared speed, so contacts slower than about 0.32 stay out of the
    // contact log but can still push.
    const bool slow = dot(v, v) <= SLOW2;
    Vec3 normal = hit.normal;
    float depth = hit.end_depth;
    sim::Contact log{.kind = sim::ContactKind::Obstacle,
                     .other_row = reference,
                     .other_part = 0,
                     .flags = 0,
                     .touch_damage = 0,
                     .material = point_material(part, i),
                     .other_material = hit.material,
                     .relative_velocity = v,
                     .normal = hit.normal,
                     .contact_value = r.y};
    if (!part.soldier_body) {
      if (!slow) {
        part.contact_log.push_back(log);
        // A moving part is only logged against such an obstacle and gets no push; a slow one goes
        // on to the accumulator as with any other obstacle.
        if (obstacle.is_obstacle) continue;
      }
    } else {
      if (i > 0) {
        // A soldier's first point keeps the mesh's normal; the later ones push back towards the
        // start. With the part's origin at height 2.0, a hit at 1.5 pushes level, while one at 1.0
        // keeps the full direction and takes the end offset as its depth.
        const bool level = std::fabs(r.y - hit.point.y) < SOLDIER_GAP_M;
        Vec3 away = start - hit.point;
        if (level) away.y = 0;
        // This is zero when the start lies straight above a level hit; accumulate then adds
        // neither push nor velocity fix.
        normal = unit_or_zero(away);
        if (!level) depth = hit.end_offset;
      }
      if (!slow) {
        if (obstacle.is_obstacle) {
          // The soldier is marked as touching and slowed and the damage goes into the log, but the
          // contact never reaches the accumulator, so it does not push him.
          part.contact.touching = true;
          part.contact.slowed = true;
          log.flags = sim::CONTACT_HURTS;
          log.touch_damage = obstacle.damage;
          part.contact_log.push_back(log);
          continue;
        }
        part.contact_log.push_back(log);
        // The first ladder found is kept until its flag is cleared, so a second one hit in the
        // same pass cannot replace its frame.
        if (hit.material >= LADDER_FIRST && hit.material <= LADDER_LAST && !part.contact.ladder_touch) {
          part.contact.ladder_touch = true;
          part.contact.ladder_material = hit.material;
          part.contact.ladder = ladder_frame(obstacle);
        }
        // Judged by the mesh's own normal, not the redirected one, so that footing depends on the
        // surface that was hit.
        best_normal(part.contact, hit.normal, false);
      }
    }
    const Material own = material(materials, point_material(part, i));
    const Material other = material(materials, hit.material);
    accumulate(part.contact, part.grip_state, hit.point - r, v, normal, depth, own, other, part.contact_flag, carried);
    // Slow contacts are entered here too, with the normal and depth that were really used; the
    // impulse field holds the point's velocity.
    part.impulse_log.push_back({.source = obstacle.template_name,
                                .material = point_material(part, i),
                                .other_material = hit.material,
                                .offset = hit.point - r,
                                .impulse = v,
                                .normal = normal,
                                .depth = depth});
  }
}

float resolve_ground(sim::MoverPart& part, sim::BodyState& body, const world::Ground& ground,
                     const sim::MaterialTable* materials, const Carried& handed) {
  const size_t n = part.contact_points.size();
  if (n == 0) return 0;
  const sim::Frame t = part_world_transform(part, body);
  const Vec3 r = t.position;
  // A soldier tests at most his first five points; other parts test one when they have fewer than
  // four, else all.
  const size_t tested = part.soldier_body ? std::min<size_t>(5, n) : (n < 4 ? 1 : n);
  internal::log_room(part, tested + 1);  // and the water's entry
  const Carried carried = part.immersing ? Carried{} : handed;
  float lowest = 9999.0f;
  bool any = false;
  int32_t touched = 0;
  Vec3 touch_mean{};
  for (size_t i = 0; i < tested; ++i) {
    const Vec3 p = rotate(t.rotation, scaled(part.contact_points[i], part.shape_scale)) + r;
    lowest = std::min(lowest, p.y);
    const world::HeightNormal g = ground.height_normal(p.x, p.z);
    const float depth = p.y - g.height_m;
    // A point exactly on the ground counts as touching, and the negated test also skips a depth
    // that is not a number.
    if (!(depth <= 0)) continue;
    const Vec3 v = point_velocity(body, p);
    const bool slow = dot(v, v) < SLOW2;
    // Comes before accumulate, which raises the count that this call checks for zero.
    if (part.soldier_body && !slow) best_normal(part.contact, g.normal, true);
    const uint32_t ground_material = ground.material_at(p.x, p.z);
    if (!slow) {
      part.contact_log.push_back({.kind = sim::ContactKind::Ground,
                               .other_row = 0,
                               .other_part = 0,
                               .flags = 0,
                               .touch_damage = 0,
                               .material = point_material(part, i),
                               .other_material = ground_material,
                               .relative_velocity = v,
                               .normal = g.normal,
                               .contact_value = r.y});
    }
    accumulate(part.contact, part.grip_state, p - r, v, g.normal, depth, material(materials, point_material(part, i)),
               material(materials, ground_material), part.contact_flag, carried);
    part.impulse_log.push_back({.source = {},
                                .material = point_material(part, i),
                                .other_material = ground_material,
                                .offset = p - r,
                                .impulse = v,
                                .normal = g.normal,
                                .depth = depth});
    any = true;
    // The mean of the touching points in world coordinates. It has its own count because the
    // accumulator's also includes obstacle and body contacts.
    running_mean(touch_mean, p, touched);
    ++touched;
  }
  part.contact.any_ground = any;
  part.contact.touch_mean = touch_mean;
  const float water = ground.water_level_m();
  // Only tested points lower this height, so the water is judged by the lowest of them, whether or
  // not it touched the ground.
  if (lowest - water <= 0) {
    // Water stands in as a level surface for a soldier unless he already has a contact whose
    // normal points straight up.
    if (part.soldier_body && (part.contact.count == 0 || part.contact.best_normal.y < 1.0f)) {
      part.contact.best_normal = {0, 1, 0};
      part.contact.normal = {0, 1, 0};
      part.contact.terrain = true;
    }
    part.contact.touching = true;
    // Water is logged as ground of material 1 with the body's own velocity, and at any speed, but
    // it adds nothing to the accumulator.
    part.contact_log.push_back({.kind = sim::ContactKind::Ground,
                             .other_row = 0,
                             .other_part = 0,
                             .flags = 0,
                             .touch_damage = 0,
                             .material = point_material(part, 0),
                             .other_material = 1,
                             .relative_velocity = body.velocity,
                             .normal = {0, 1, 0},
                             .contact_value = r.y});
  }
  // With the water at 10 and the lowest point at 8.5 the immersion is 1.5; above the water it is
  // 0.
  return std::max(0.0f, water - lowest);
}

void apply_corrections(sim::MoverPart& part, sim::BodyState& body) {
  sim::ContactAccumulator& acc = part.contact;
  if (!part.spring) {
    // Without a push the velocity fix is dropped as well: it is cleared below without being used.
    if (acc.push != Vec3{}) {
      body.position = body.position + acc.push;
      // Taken after the move, so that the lever arm below is measured from the body's new
      // position. A soldier's arm ends at the part's origin, others' at the mean contact point.
      Vec3 at = reference_point(part, body);
      if (!part.soldier_body) at = at + acc.mean_offset;
      // The factor runs from 15 at elasticity 0 to 30 at 1: a fix of 2 at elasticity 0.5 gives 2 *
      // 22.5 = 45.
      const Vec3 a = acc.velocity_fix * ((1.0f + acc.elasticity) * 30.0f * 0.5f);
      body.accel = body.accel + a;
      body.spin_accel = body.spin_accel + cross(at - body.position - body.centre_offset, a);
    }
  } else {
    // A spring part does not move the body here. It keeps the push along the mean normal that the
    // carried push does not already cover: 0.3 less 0.1 gives 0.2.
    float s = dot(acc.push, acc.mean_normal) - dot(acc.carried_push, acc.mean_normal);
    // A clamp would let a value that is not a number through, so that case is turned into 0 first.
    s = std::isnan(s) ? 0.0f : std::clamp(s, 0.0f, 1.0f);
    part.spring_state.correction = acc.mean_normal * s;
  }
  // Cleared so that the same push is not applied twice. The count, the means, the material mix and
  // the touch flags stay as they are.
  acc.push = {};
  acc.carried_push = {};
  acc.velocity_fix = {};
}

}  // namespace contact
