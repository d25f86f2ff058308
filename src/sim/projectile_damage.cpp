// Projectile hit damage and the explosion of a hit.
#include "sim/projectile_damage.h"

#include <algorithm>
#include <cmath>

#include "sim/explosion.h"

namespace damage {
namespace {

// Works out what a projectile's hit does: the direct damage to the armour struck, and the blast,
// if the template makes one. Direct damage is the product of a material pair factor, the
// projectile material's damage after distance falloff, and an angle factor. The two results are
// computed independently, and neither function changes its inputs.
constexpr float QUARTER_TURN = 1.5707964f;
constexpr float COUNTS_ABOVE = 0.01f;
constexpr float OFF_SURFACE = 0.1f;
constexpr int32_t EXPLODES_ON_HIT = 1;

// Past the start distance the factor drops in a straight line: with a minimum of 0.5 between 100
// and 200 m, 150 m gives 0.75. The earlier returns leave only start < flown <= end, so the divisor
// is positive.
float falloff(const sim::ProjectileTemplate& p, float flown) {
  if (!(p.min_damage < 1.0f) || !(p.dist_to_start_lose_damage > 0)) return 1.0f;
  if (!(flown > p.dist_to_start_lose_damage)) return 1.0f;
  if (flown > p.dist_to_min_damage) return p.min_damage;
  return p.min_damage + (p.dist_to_min_damage - flown) / (p.dist_to_min_damage - p.dist_to_start_lose_damage) *
                            (1.0f - p.min_damage);
}

}  // namespace

HitDamage hit_damage(const sim::ArmorTemplate& target, const sim::ProjectileTemplate& projectile,
                     const sim::MaterialTable& table, sim::Vec3 start, sim::Vec3 point, sim::Vec3 velocity,
                     sim::Vec3 normal, int64_t hit_material) {
  const int64_t m = projectile.material_or_zero;
  const float pair = material_pair(table, m, hit_material);
  const sim::Vec3 flown = point - start;
  const float base = material_damage(table, m) * falloff(projectile, std::sqrt(dot(flown, flown)));
  // A square hit gives a quarter turn, whose sine is 1, so the angle factor is 1 whatever anglemod
  // is; a hit along the surface gives 0 and leaves anglemod alone. The absolute value makes the
  // normal's facing irrelevant.
  const float a = std::fabs(dot(normalise(velocity), normalise(normal))) * QUARTER_TURN;
  const float g = std::sin(std::min(a, 1000.0f)) * (1.0f - target.anglemod) + target.anglemod;
  const float d = g * pair * base;
  return {d > COUNTS_ABOVE, d};
}

std::optional<sim::Explosion> hit_explosion(const sim::ProjectileTemplate& p, const sim::MaterialTable& table,
                                            std::optional<sim::ObjectRow> owner, sim::Vec3 point, sim::Vec3 normal) {
  if (p.damage_type != EXPLODES_ON_HIT || !p.has_collision_effect) return std::nullopt;
  return sim::Explosion{.attacker = owner, .position = point + normal * OFF_SURFACE,
                        .radius = std::nearbyint(p.radius), .material = p.material2,
                        .damage = material_damage(table, p.material2), .force = p.force_on_explosion,
                        .vertical_weight = p.y_mod_on_explosion};
}

}  // namespace damage
