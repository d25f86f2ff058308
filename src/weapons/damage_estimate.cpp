// The bots' estimate of a weapon's hit against a kind of target: the direct hit over the target's collision
// surface (worst triangle and area-weighted mean) and the splash of the projectile's explosion, each as a share of
// the target's full hit points. Kept in the level per (weapon, target body), both lower-cased, and made for every
// firearm as a vehicle of a new body comes into the game, so that a bot's first ask in a steady step finds it.
#include "sim/damage_estimate.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

// The firearm's part of the estimates, read from its templates once per weapon for the run.
std::optional<WeaponHit> weapon_hit(const sim::Level& level, std::string_view weapon) {
  const base::AsciiLowered lowered(weapon);
  if (std::optional<std::optional<WeaponHit>> kept = level.estimate_weapons.find(lowered.view())) return *kept;
  std::optional<WeaponHit> hit;
  if (const std::optional<firearms::FirearmTemplate> firearm = firearms::read_template(level.registry, weapon)) {
    if (const std::optional<sim::ProjectileTemplate> projectile =
            create::read_projectile_template(level, firearm->projectile_template)) {
      hit = WeaponHit{.direct = projectile->material_or_zero,
                      .explosion = projectile->material2,
                      .damage_type = projectile->damage_type};
    }
  }
  level.estimate_weapons.store(std::string(lowered.view()), hit);
  return hit;
}

// The direct hit of a projectile material over the object's collision surface.
SurfaceDamage surface(const sim::MaterialTable& table, int64_t direct, const sim::ControlObject& o) {
  SurfaceDamage sum;
  const float base = material_damage(table, direct);
  for (const sim::MoverPart& part : o.mover.parts) {
    const auto& meshes = part.collision_meshes;
    if (meshes.empty()) continue;
    const std::shared_ptr<const sim::CollisionMesh>& mesh = meshes.size() >= 2 ? meshes[1] : meshes[0];
    if (mesh) add_surface_damage(sum, *mesh, table, direct, base);
  }
  return sum;
}

DamageEstimate estimate(const sim::MaterialTable& table, const WeaponHit& hit, const SurfaceDamage& sum,
                        const sim::ControlObject& o) {
  float splash = 0;
  if (hit.damage_type == EXPLODES_ON_HIT || hit.damage_type == EXPLODES_AT_END) {
    const int64_t armour = o.armour->values.material < 0 ? -1 : o.armour->values.material;
    splash = material_pair(table, hit.explosion, armour) * material_damage(table, hit.explosion);
  }
  const float full = o.armour->max_hit_points;
  if (!(full > 0)) return DamageEstimate{};
  return DamageEstimate{.direct_max = sum.worst / full,
                        .direct_mean = sum.total > 0 ? sum.weighted / sum.total / full : 0.0f,
                        .splash = splash / full};
}

std::optional<DamageEstimate> compute(const sim::Sim& sim, std::string_view weapon, const sim::ControlObject& o) {
  const std::optional<WeaponHit> hit = weapon_hit(sim.level, weapon);
  if (!hit) return std::nullopt;
  const std::shared_ptr<const sim::MaterialTable> table = sim::material_table(sim.level);
  return estimate(*table, *hit, surface(*table, hit->direct, o), o);
}

// An object the estimates are asked about: in play, with armour that is not destroyed.
bool estimable(const sim::ControlObject& o) { return !o.removed && o.armour && !o.armour->destroyed; }

bool is_firearm(const con::Template& t) {
  return t.ns == "objecttemplate" &&
         (base::ascii_iequals(t.kind, "firearms") || base::ascii_iequals(t.kind, "handfirearms"));
}

// Every firearm of the level's templates against the body of `o`, each pair not yet kept. The pairs come out the
// same as the bots' own first asks would make them, whatever the order of the walk; the surface is walked once
// per projectile material, which many firearms share.
void estimate_body(const sim::Sim& sim, const sim::ControlObject& o) {
  const base::AsciiLowered body(o.mover.name);
  if (sim.level.estimated_bodies.find(body.view())) return;
  const std::shared_ptr<const sim::MaterialTable> table = sim::material_table(sim.level);
  std::vector<std::pair<int64_t, SurfaceDamage>> surfaces;  // by projectile material
  for (const auto& [key, t] : sim.level.registry.templates) {
    if (!is_firearm(t)) continue;
    const base::AsciiLowered weapon(t.name);
    if (sim.level.damage_estimates.find(EstimateView(weapon.view(), body.view()))) continue;
    std::optional<DamageEstimate> e;
    if (const std::optional<WeaponHit> hit = weapon_hit(sim.level, t.name)) {
      auto it = std::find_if(surfaces.begin(), surfaces.end(), [&](const auto& s) { return s.first == hit->direct; });
      if (it == surfaces.end()) it = surfaces.insert(surfaces.end(), {hit->direct, surface(*table, hit->direct, o)});
      e = estimate(*table, *hit, it->second, o);
    }
    sim.level.damage_estimates.store(EstimateKey(weapon.view(), body.view()), e);
  }
  sim.level.estimated_bodies.store(std::string(body.view()), true);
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
  if (!estimable(o)) return std::nullopt;
  const base::AsciiLowered lowered_weapon(weapon);
  const base::AsciiLowered lowered_body(o.mover.name);
  const EstimateView key(lowered_weapon.view(), lowered_body.view());
  if (std::optional<std::optional<DamageEstimate>> kept = sim.level.damage_estimates.find(key)) return *kept;
  // A none here comes from the weapon's name alone (no firearm, or its projectile unknown), so it is kept too: a
  // bot that carries a pack asks again every step, and reading the templates anew each time allocates.
  const std::optional<DamageEstimate> computed = compute(sim, weapon, o);
  sim.level.damage_estimates.store(EstimateKey(key.first, key.second), computed);
  return computed;
}

void estimate_new_bodies(sim::Sim& sim) {
  if (sim.estimated_serial == sim.object_counter) return;
  for (const sim::ControlObject& o : sim.control_objects) {
    if (o.serial <= sim.estimated_serial || o.soldier_anim || o.occupants.empty() || !estimable(o)) continue;
    estimate_body(sim, o);
  }
  sim.estimated_serial = sim.object_counter;
}

}  // namespace damage
