// The bots' estimate of a weapon's hit against a kind of target: the direct hit over the target's collision
// surface (worst triangle and area-weighted mean) and the splash of the projectile's explosion, each as a share of
// the target's full hit points. Kept in the level per (weapon, target body), both lower-cased.
#include "sim/damage_estimate.h"

#include <cmath>

#include "base/unicode.h"
#include "sim/create/projectiles.h"
#include "sim/firearms/firearm_template.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/sim.h"
#include "weapons/explosion.h"

namespace damage {
namespace {

constexpr int32_t EXPLODES_ON_HIT = 1;
constexpr int32_t EXPLODES_AT_END = 4;

sim::Vec3 corner(const sim::CollisionMesh& mesh, uint32_t index) {
  return index < mesh.vertices.size() ? mesh.vertices[index] : sim::Vec3{};
}

std::optional<DamageEstimate> compute(const sim::Sim& sim, std::string_view weapon, const sim::ControlObject& o) {
  const std::optional<firearms::FirearmTemplate> firearm = firearms::read_template(sim.level.registry, weapon);
  if (!firearm) return std::nullopt;
  const std::optional<sim::ProjectileTemplate> projectile =
      create::read_projectile_template(sim.level, firearm->projectile_template);
  if (!projectile) return std::nullopt;
  const std::shared_ptr<const sim::MaterialTable> table = sim::material_table(sim.level);
  const int64_t direct = projectile->material_or_zero;
  SurfaceDamage sum;
  const float base = material_damage(*table, direct);
  for (const sim::MoverPart& part : o.mover.parts) {
    const auto& meshes = part.collision_meshes;
    if (meshes.empty()) continue;
    const std::shared_ptr<const sim::CollisionMesh>& mesh = meshes.size() >= 2 ? meshes[1] : meshes[0];
    if (mesh) add_surface_damage(sum, *mesh, *table, direct, base);
  }
  float splash = 0;
  if (projectile->damage_type == EXPLODES_ON_HIT || projectile->damage_type == EXPLODES_AT_END) {
    const int64_t armour = o.armour->values.material < 0 ? -1 : o.armour->values.material;
    splash = material_pair(*table, projectile->material2, armour) * material_damage(*table, projectile->material2);
  }
  const float full = o.armour->max_hit_points;
  if (!(full > 0)) return DamageEstimate{};
  return DamageEstimate{.direct_max = sum.worst / full,
                        .direct_mean = sum.total > 0 ? sum.weighted / sum.total / full : 0.0f,
                        .splash = splash / full};
}

}  // namespace

void add_surface_damage(SurfaceDamage& sum, const sim::CollisionMesh& mesh, const sim::MaterialTable& table,
                        int64_t material, float base) {
  for (const sim::CollisionTriangle& t : mesh.triangles) {
    const sim::Vec3 a = corner(mesh, t.vertex[1]);
    const sim::Vec3 b = corner(mesh, t.vertex[0]);
    const sim::Vec3 c = corner(mesh, t.vertex[2]);
    const sim::Vec3 n = cross(a - b, c - b);
    const float area = std::sqrt(dot(n, n)) * 0.5f;
    const float f = material_pair(table, material, t.material) * base;
    sum.weighted += f * area;
    sum.total += area;
    if (!std::isnan(f) && f > sum.worst) sum.worst = f;
  }
}

std::optional<DamageEstimate> weapon_damage_estimate(const sim::Sim& sim, std::string_view weapon, sim::ObjectRow row) {
  if (!sim.control_objects.contains(row)) return std::nullopt;
  const sim::ControlObject& o = sim.control_objects[row];
  if (o.removed || !o.armour || o.armour->destroyed) return std::nullopt;
  const EstimateKey key{base::ascii_lower(weapon), base::ascii_lower(o.mover.name)};
  if (std::optional<std::optional<DamageEstimate>> kept = sim.level.damage_estimates.find(key)) return *kept;
  // A none here comes from the weapon's name alone (no firearm, or its projectile unknown), so it is kept too: a
  // bot that carries a pack asks again every step, and reading the templates anew each time allocates.
  const std::optional<DamageEstimate> computed = compute(sim, weapon, o);
  sim.level.damage_estimates.store(key, computed);
  return computed;
}

}  // namespace damage
