// Explosions and the material pairs all damage code uses.
#include "weapons/explosion.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/thread_scratch.h"
#include "physics/anim/soldier_motion.h"
#include "physics/contact_pass.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/obstacle/segment_tests.h"
#include "sim/obstacles.h"
#include "sim/segment_queries.h"
#include "weapons/damage.h"
#include "world/terrain.h"

namespace damage {
namespace {

constexpr float EPSILON_SQ = 1.0f / 8388608.0f;  // 2^-23
constexpr float SOLDIER_LIFT_SHARE = 0.5f;       // soldiers nearer than this share of the radius are lifted
constexpr float SOLDIER_LIFT = 5.0f;
constexpr float WATER_PUSH = 0.1f;
constexpr float CENTRE_PUSH_DISTANCE = 0.001f;

// A negative, oversized or unlisted material falls back to material 0, and to null when the table
// has no 0 either. The range test comes before the cast, which would otherwise wrap -1 to
// 4294967295.
const sim::MaterialEntry* record(const sim::MaterialTable& table, int64_t material) {
  if (material >= 0 && material <= UINT32_MAX) {
    if (auto it = table.materials.find(static_cast<uint32_t>(material)); it != table.materials.end()) {
      return &it->second;
    }
  }
  auto zero = table.materials.find(0);
  return zero == table.materials.end() ? nullptr : &zero->second;
}

sim::Vec3 axis(const sim::Mat3& m, int i) { return {m[3 * i], m[3 * i + 1], m[3 * i + 2]}; }

constexpr uint32_t SKIPPED_MATERIAL = 90;  // faces of this material never cover anybody

// Whether a sphere of `radius` + 1 m around `centre` reaches the segment from a along d; for a segment of length
// zero, whether it reaches a.
bool within_reach(sim::Vec3 centre, float radius, sim::Vec3 a, sim::Vec3 d, float length2) {
  // The clamp picks the segment's point nearest to the centre; a zero length would divide by zero,
  // so it uses a itself.
  const float t = length2 > 0 ? std::clamp(dot(centre - a, d) / length2, 0.0f, 1.0f) : 0.0f;
  const sim::Vec3 gap = a + d * t - centre;
  const float reach = radius + sim::SPHERE_MARGIN_M;
  return reach * reach >= dot(gap, gap);
}

// Stance from the soldier's lower-body flags: crouching 1, lying 2, else standing.
int stance_of(const sim::ControlObject& o) {
  return o.soldier_anim ? static_cast<int>(anim::stance(anim::lower_flags(*o.soldier_anim))) : 0;
}

// The blast's offset to a target, its height weighted, and that offset's length; a target reached by the blast is
// nearer than the radius.
sim::Vec3 blast_offset(const sim::Explosion& e, sim::Vec3 t) {
  const sim::Vec3 c = e.position;
  return {t.x - c.x, e.vertical_weight * (t.y - c.y), t.z - c.z};
}

float blast_distance(sim::Vec3 d) { return std::sqrt(dot(d, d)); }

// This must stay the same test as the one in explosion_target, or explosion would pass over
// soldiers whom the blast still hits.
bool within_blast(const sim::Explosion& e, sim::Vec3 t) { return blast_distance(blast_offset(e, t)) < e.radius; }

}  // namespace

// A vector already of unit length comes back unchanged, and one shorter than about 0.00035 becomes
// zero instead of being divided by almost nothing.
sim::Vec3 normalise(sim::Vec3 v) {
  const float sq = dot(v, v);
  if (std::fabs(sq - 1.0f) <= EPSILON_SQ) return v;
  if (sq < EPSILON_SQ) return {};
  return v * (1.0f / std::sqrt(sq));
}

// The order of the arguments matters: the attacker gives its attack group and the defender its
// defence group. A pair without an entry gets the table's default.
float material_pair(const sim::MaterialTable& table, int64_t attacker, int64_t defender) {
  if (table.materials.empty()) return table.default_damage_mod;
  const sim::MaterialEntry* a = record(table, attacker);
  const sim::MaterialEntry* b = record(table, defender);
  if (!a || !b) return table.default_damage_mod;
  auto it = table.damage_mods.find(sim::GroupPair{a->attack_group, b->defence_group});
  return it == table.damage_mods.end() ? table.default_damage_mod : it->second;
}

float material_damage(const sim::MaterialTable& table, int64_t material) {
  const sim::MaterialEntry* r = record(table, material);
  return r ? r->damage : 0.0f;
}

// Works out one target's hit without changing anything. None means neither damage nor push, so a
// material pair of 0 also cancels the push.
std::optional<BlastResult> explosion_target(const sim::Explosion& e, const sim::ArmorTemplate& armour,
                                            const sim::MaterialTable& table, const TargetShape& target,
                                            sim::Vec3 terrain_normal, float exposure, Medium medium) {
  if (medium == Medium::NotSoldier) {
    exposure = 1.0f;
  } else if (!(exposure > 0)) {
    return std::nullopt;
  }
  const float pair = material_pair(table, e.material, armour.material < 0 ? -1 : armour.material);
  const float u = e.radius;
  const sim::Vec3 c = e.position;
  const sim::Vec3 t = target.position;
  const sim::Vec3 d = blast_offset(e, t);
  const float dist = blast_distance(d);
  // The distance is never negative, so passing this test also proves the radius positive for the
  // divisions below.
  if (!(dist < u)) return std::nullopt;
  // Falls off in a straight line: radius 10, distance 4, damage 50, pair 1 and exposure 0.5 give
  // 0.6 * 50 * 0.5 = 15.
  const float damage = std::clamp((u - dist) / u, 0.0f, 1.0f) * e.damage * pair * exposure;
  if (!(damage > 0)) return std::nullopt;
  // The push doesn't fall with distance. Force 200, modifier 1, full exposure and radius 10 give
  // 20, which a maximum of 15 cuts to 15; water is applied after the cap and leaves 1.5.
  double strength = std::min(static_cast<double>(armour.explosionforcemax),
                             static_cast<double>(exposure) * e.force * armour.explosionforcemod / u);
  if (medium == Medium::Water) strength *= WATER_PUSH;
  float push = static_cast<float>(strength);
  sim::Vec3 direction;
  if (dist >= CENTRE_PUSH_DISTANCE) {
    const sim::Vec3 a0 = axis(target.orientation, 0), a1 = axis(target.orientation, 1),
                    a2 = axis(target.orientation, 2);
    // Picks the target's own axis that the offset runs along most, then turns it away from the
    // blast. Components 3, -4 and 1 choose the second axis, reversed.
    const float v = dot(d, a0), x = dot(d, a1), y = dot(d, a2);
    sim::Vec3 a = a2;
    if (std::fabs(x) > std::fabs(v) && std::fabs(x) > std::fabs(y)) {
      a = a1;
    } else if (std::fabs(v) >= std::fabs(y)) {
      a = a0;
    }
    if (dot(d, a) < 0) a = a * -1.0f;
    a = normalise(a);
    sim::Vec3 dn = normalise(d);
    if (medium != Medium::NotSoldier) {
      // Replaces the upward part for a near soldier: at a fifth of the radius it is 0.8 * 5 = 4,
      // at half 2.5. Farther out he still takes damage but isn't pushed.
      if (dist / u <= SOLDIER_LIFT_SHARE) {
        dn.y = (1.0f - dist / u) * SOLDIER_LIFT;
      } else {
        push = 0;
      }
    }
    direction = normalise(a + dn);
  } else {
    // So close to the centre the offset gives no usable direction, so the push follows the
    // ground's normal.
    direction = normalise(terrain_normal);
  }
  const sim::Vec3 tc = c - t;
  const float n = dot(tc, tc);
  const float h = target.radius;
  // The point of the bounding sphere nearest to the blast, or the blast's centre when that lies
  // inside the sphere. The vertical weight plays no part here.
  const sim::Vec3 point = n > h * h ? t + tc * (h / std::sqrt(n)) : c;
  return BlastResult{.point = point, .push = direction * push, .damage = damage};
}

// The friendly-fire share of a splash: 1 unless attacker and target are on the same side, which
// includes the attacker's own row. `row` must be in the table, as it is looked up without a test.
float splash_factor(const sim::Sim& sim, const sim::Explosion& e, sim::ObjectRow row) {
  if (!e.attacker || !sim.control_objects.contains(*e.attacker)) return 1.0f;
  const sim::Side side = sim.control_objects[*e.attacker].team;
  if (!base::side_index(side)) return 1.0f;
  const sim::ControlObject& o = sim.control_objects[row];
  if (o.team != side) return 1.0f;
  return o.soldier_anim ? sim.server_settings.soldier_friendly_fire_on_splash
                        : sim.server_settings.vehicle_friendly_fire_on_splash;
}

// Tries static obstacles, then objects in play, then terrain, and stops at the first hit. In the
// first two, the cheap sphere test spares most triangle tests.
bool line_blocked(const BlastCover& cover, sim::Vec3 a, sim::Vec3 b) {
  const sim::Vec3 d = b - a;
  const float length2 = dot(d, d);
  // Explosions are rare; the candidate list is kept per thread all the same.
  struct CandidatesTag {};
  std::vector<uint32_t>& candidates = base::thread_scratch<std::vector<uint32_t>, CandidatesTag>();
  obstacle::query(cover.solid.grid, a, d, candidates);
  for (uint32_t i : candidates) {
    const sim::Obstacle& o = cover.solid.obstacles[i];
    if (o.meshes.empty() || !within_reach(o.centre, o.radius, a, d, length2)) continue;
    const sim::CollisionMesh& mesh = *(o.meshes.size() > 1 ? o.meshes[1] : o.meshes[0]);
    if (obstacle::segment_any(mesh, o.rotation, o.position, o.scale, a, d, false, SKIPPED_MATERIAL)) return true;
  }
  // Without a Sim only the static world and the terrain give cover.
  if (cover.sim) {
    for (uint64_t r = 0; r < cover.sim->control_objects.size(); ++r) {
      const sim::ControlObject& o = cover.sim->control_objects[sim::ObjectRow(r)];
      // The soldier being traced must not cover himself. Wrecks not yet removed still count as
      // cover.
      if (o.removed || cover.soldier == sim::ObjectRow(r)) continue;
      if (!within_reach(o.mover.body.position, o.mover.radius, a, d, length2)) continue;
      for (const sim::MoverPart& part : o.mover.parts) {
        if (part.collision_meshes.empty()) continue;
        const sim::Frame frame = contact::part_world_transform(part, o.mover.body);
        const auto& meshes = part.collision_meshes;
        const sim::CollisionMesh& mesh = *(meshes.size() > 1 ? meshes[1] : meshes[0]);
        if (obstacle::segment_any(mesh, frame.rotation, frame.position, part.shape_scale, a, d, false,
                                  SKIPPED_MATERIAL)) {
          return true;
        }
      }
    }
  }
  return terrain::cast_segment(cover.solid.world, a, d).has_value();
}

float exposure(const BlastCover& cover, sim::Vec3 centre, sim::Vec3 position, int stance) {
  return exposure_by([&cover](sim::Vec3 a, sim::Vec3 b) { return line_blocked(cover, a, b); }, centre, position,
                     stance);
}

float exposure(const sim::SolidWorld& solid, sim::Vec3 centre, sim::Vec3 position, int stance) {
  return exposure(BlastCover{.solid = solid}, centre, position, stance);
}

float exposure(const sim::Level& level, sim::Vec3 centre, sim::Vec3 position, int stance) {
  // Both pointers are held here so that the obstacles and the grid live until the trace is done.
  const std::shared_ptr<const std::vector<sim::Obstacle>> obstacles = sim::static_obstacles(level);
  const std::shared_ptr<const obstacle::ObstacleSet> grid = sim::obstacle_grid(level);
  return exposure(sim::SolidWorld{level.world, *obstacles, *grid}, centre, position, stance);
}

// Pushes every object reached at once but only queues the damage, so no hit points change and
// nobody dies while the rows are walked. `direct` names a row the splash leaves out.
void explosion(sim::Sim& sim, const sim::Explosion& e, std::optional<sim::ObjectRow> direct) {
  sim.blast_log.entries.push_back(sim::BlastEntry{.tick = sim.tick, .explosion = e});
  sim::Vec3 normal{0, 1, 0};
  const world::World& world = sim.level.world;
  if (auto h = terrain::height_at(world, e.position.x, e.position.z)) {
    normal = terrain::slope_normal(world, *h);
  } else {
    normal = terrain::height_normal_wrapped(world, e.position.x, e.position.z).normal;
  }
  const std::shared_ptr<const sim::MaterialTable> table = sim::material_table(sim.level);
  const std::shared_ptr<const std::vector<sim::Obstacle>> obstacles = sim::static_obstacles(sim.level);
  const std::shared_ptr<const obstacle::ObstacleSet> grid = sim::obstacle_grid(sim.level);
  const sim::SolidWorld solid{sim.level.world, *obstacles, *grid};
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const sim::ObjectRow row(r);
    sim::ControlObject& o = sim.control_objects[row];
    if (o.removed || (direct && *direct == row) || !o.armour) continue;
    Medium medium = Medium::NotSoldier;
    float e_share = 1.0f;
    // A soldier out of the blast's reach is passed over before his cover is traced: nothing reaches him whatever
    // his exposure, and tracing it is most of an explosion's cost.
    if (o.soldier_anim && !within_blast(e, o.mover.body.position)) continue;
    if (o.soldier_anim) {
      e_share = exposure(BlastCover{.solid = solid, .sim = &sim, .soldier = row}, e.position, o.mover.body.position,
                         stance_of(o));
      // Vehicles stay NotSoldier even in water, so their push is never weakened by it.
      medium = o.mover.body.immersion > 0 ? Medium::Water : Medium::Land;
    }
    const TargetShape shape{.position = o.mover.body.position, .orientation = o.mover.body.orientation,
                            .radius = o.mover.radius};
    const std::optional<BlastResult> hit =
        explosion_target(e, o.armour->values, *table, shape, normal, e_share, medium);
    if (!hit) continue;
    // Teams and soldiers stay as they are through the blast, so each row's factor is read when it is hit.
    const float w = splash_factor(sim, e, row);
    sim::Vec3 push = hit->push;
    // Only a soldier's push is scaled by friendly fire; a vehicle of the same side takes reduced
    // damage but the full push.
    if (o.soldier_anim) push = push * w;
    sim::BodyState& b = o.mover.body;
    // Above 0 the body no longer counts as at rest in environment_step.
    b.rest_counter = 100;
    // Added to what is there, so several blasts in one tick add up.
    b.accel = b.accel + push;
    // The lever runs from the body's offset centre to the hit point, so a push off that centre
    // also spins the object.
    b.spin_accel = b.spin_accel + cross(hit->point - b.position - b.centre_offset, push);
    // The upper body flings a soldier pushed by a blast while he flies fast enough.
    if (o.soldier_anim) o.soldier_anim->blast_time = o.soldier_anim->clock;
    sim.blast_effect_log.push_back(sim::BlastEffectEntry{.tick = sim.tick, .row = row, .vectors = {hit->point, push}});
    sim.queued_damage.push_back(
        sim::QueuedDamage{.target = row, .amount = hit->damage * w, .cause = CAUSE_SPLASH, .source = e.attacker});
  }
}

}  // namespace damage
