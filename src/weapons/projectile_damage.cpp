// Projectile hit damage and the explosion of a hit.
#include "weapons/projectile_damage.h"

#include <algorithm>
#include <cmath>

#include "sim/level_slots.h"
#include "sim/sim.h"
#include "weapons/damage.h"
#include "weapons/explosion.h"

namespace damage {
namespace {

// Stretches the cosine between path and normal, 0 to 1, over a quarter turn before the sine is
// taken.
constexpr float QUARTER_TURN = 1.5707964f;
// Compared strictly: an amount of exactly this much does not count.
constexpr float COUNTS_ABOVE = 0.01f;
constexpr float OFF_SURFACE = 0.1f;
constexpr int32_t EXPLODES_ON_HIT = 1;
constexpr int32_t EXPLODES_AT_END = 4;
constexpr std::string_view HEAD_BONE = "Bip01 Head";

// Full damage up to the start distance, then a straight line down to min_damage. With min_damage
// 0.4, start 100 and end 300, a flight of 200 gives 0.4 + 100 / 200 * 0.6 = 0.7. If the end is not
// beyond the start, the check above the formula returns min_damage first, so the division never
// sees a zero span.
float falloff(const sim::ProjectileTemplate& p, float flown) {
  if (!(p.min_damage < 1.0f) || !(p.dist_to_start_lose_damage > 0)) return 1.0f;
  if (!(flown > p.dist_to_start_lose_damage)) return 1.0f;
  if (flown > p.dist_to_min_damage) return p.min_damage;
  return p.min_damage + (p.dist_to_min_damage - flown) / (p.dist_to_min_damage - p.dist_to_start_lose_damage) *
                            (1.0f - p.min_damage);
}

// A bone hit on a soldier notes where it came from, and whether it struck the head.
void note_bone_hit(sim::SoldierAnim& soldier, const sim::ProjectileHit& hit) {
  // What is stored is the normal of the surface hit, not the path of the projectile.
  soldier.last_hit_direction = hit.normal;
  std::optional<uint64_t> head;
  if (soldier.skeleton && soldier.skeleton->file) head = soldier.skeleton->file->bone_index(HEAD_BONE);
  // The part is read without a check, so the caller must have made sure the hit has one. A soldier
  // without a skeleton file, or whose skeleton lacks the head bone, counts as hit on the body.
  soldier.last_hit_kind = head && *hit.part == *head ? sim::HIT_HEAD : sim::HIT_BODY;
}

// The friendly-fire factor of a direct hit by `owner` on `target`, 1 for an enemy or an owner of no side.
float friendly_fire(const sim::Sim& sim, std::optional<sim::ObjectRow> owner, const sim::ControlObject& target) {
  // An owner no longer in the table has no side to compare, so the damage stays whole.
  if (!owner || !sim.control_objects.contains(*owner)) return 1.0f;
  const sim::Side side = sim.control_objects[*owner].team;
  if (!base::side_index(side) || target.team != side) return 1.0f;
  return target.soldier_anim ? sim.server_settings.soldier_friendly_fire : sim.server_settings.vehicle_friendly_fire;
}

}  // namespace

// Multiplies the material's damage, the distance falloff, the factor of the material pair and an
// angle factor. Owner and team play no part here; the caller applies friendly fire to the result.
HitDamage hit_damage(const sim::ArmorTemplate& target, const sim::ProjectileTemplate& projectile,
                     const sim::MaterialTable& table, sim::Vec3 start, sim::Vec3 point, sim::Vec3 velocity,
                     sim::Vec3 normal, int64_t hit_material) {
  const int64_t m = projectile.material_or_zero;
  const float pair = material_pair(table, m, hit_material);
  // The distance is the straight line from the start to the hit point, not the length of a curved
  // path.
  const sim::Vec3 flown = point - start;
  const float base = material_damage(table, m) * falloff(projectile, std::sqrt(dot(flown, flown)));
  const float a = std::fabs(dot(normalise(velocity), normalise(normal))) * QUARTER_TURN;
  // A head-on hit gives 1 whatever anglemod is, and a fully grazing one gives anglemod itself. At
  // 60 degrees off the normal the cosine is 0.5, the sine of 45 degrees 0.707, and with anglemod
  // 0.2 the factor is 0.707 * 0.8 + 0.2 = 0.766.
  const float g = std::sin(std::min(a, 1000.0f)) * (1.0f - target.anglemod) + target.anglemod;
  const float d = g * pair * base;
  return {d > COUNTS_ABOVE, d};
}

std::optional<sim::Explosion> hit_explosion(const sim::ProjectileTemplate& p, const sim::MaterialTable& table,
                                            std::optional<sim::ObjectRow> owner, sim::Vec3 point, sim::Vec3 normal) {
  if (p.damage_type != EXPLODES_ON_HIT || !p.has_collision_effect) return std::nullopt;
  // Uses the projectile's second material for both the blast and its damage, where the direct hit
  // uses the first.
  return sim::Explosion{.attacker = owner, .position = point + normal * OFF_SURFACE,
                        .radius = std::nearbyint(p.radius), .material = p.material2,
                        .damage = material_damage(table, p.material2), .force = p.force_on_explosion,
                        .vertical_weight = p.y_mod_on_explosion};
}

void projectile_hit(sim::Sim& sim, const sim::Projectile& projectile, const sim::ProjectileHit& hit) {
  const sim::ProjectileTemplate& t = *projectile.projectile_template;
  const bool object = hit.kind == sim::ProjectileHitKind::Object;
  // Both logs are written before any test of the target, so hits on the world or on a destroyed
  // object are logged too.
  sim.hit_log.entries.push_back(
      sim::HitEntry{.tick = hit.tick, .material = static_cast<int32_t>(t.material_or_zero), .hit = hit});
  sim.hit_log2.push_back(sim::HitDetailEntry{.tick = hit.tick, .owner = projectile.owner,
                                             .target = object ? std::optional(hit.row) : std::nullopt,
                                             .position = hit.point});
  const std::shared_ptr<const sim::MaterialTable> table = sim::material_table(sim.level);
  // Killer kind NoDamage goes with a missing armour: an object in play is one with armour, not removed.
  const bool direct = object && sim.control_objects.contains(hit.row) && !sim.control_objects[hit.row].removed &&
                      sim.control_objects[hit.row].armour;
  // Says whether the row can be used as a target, and later whether the explosion has an object to
  // spare.
  if (direct) {
    sim::ControlObject& target = sim.control_objects[hit.row];
    // Noted before the destroyed test, so a bone hit on a soldier whose armour is already
    // destroyed is still recorded.
    if (hit.part && target.soldier_anim) note_bone_hit(*target.soldier_anim, hit);
    if (!target.armour->destroyed) {
      const HitDamage d = hit_damage(target.armour->values, t, *table, projectile.start_position, hit.point,
                                     hit.impact_velocity, hit.normal, hit.material);
      if (d.counts) {
        // The threshold was tested on the unscaled amount: 20 with a factor of 0.5 becomes 10, and
        // a factor of 0 still makes the call, with 0.
        const float amount = d.amount * friendly_fire(sim, projectile.owner, target);
        // Set only around the call, so that later damage is not put down to this owner.
        sim.damage_source = projectile.owner;
        damage_soldier(sim, hit.row, amount, CAUSE_PROJECTILE);
        sim.damage_source.reset();
      }
    }
  }
  // Runs after the direct damage. Sparing the object keeps it from being hurt twice by one hit.
  if (std::optional<sim::Explosion> e = hit_explosion(t, *table, projectile.owner, hit.point, hit.normal)) {
    explosion(sim, *e, direct ? std::optional(hit.row) : std::nullopt);
  }
}

void projectile_explosion(sim::Sim& sim, const sim::Projectile& projectile) {
  const sim::ProjectileTemplate& t = *projectile.projectile_template;
  if (t.damage_type != EXPLODES_ON_HIT && t.damage_type != EXPLODES_AT_END) return;
  const std::shared_ptr<const sim::MaterialTable> table = sim::material_table(sim.level);
  // Unlike the explosion of a hit, this one has no surface to stand off from, so the projectile's
  // own position is used unchanged.
  explosion(sim,
            sim::Explosion{.attacker = projectile.owner, .position = projectile.position, .radius = t.radius,
                           .material = t.material2, .damage = material_damage(*table, t.material2),
                           .force = t.force_on_explosion, .vertical_weight = t.y_mod_on_explosion},
            std::nullopt);
}

}  // namespace damage
