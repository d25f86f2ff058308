// The damage of a projectile hit (its material against the hit material, falling off with the distance flown and
// with a grazing angle) and the explosion a projectile with a collision effect makes where it hits. The projectile
// step hands its hits here.
#pragma once

#include <optional>

#include "sim/armor.h"
#include "sim/logs.h"
#include "sim/material_table.h"
#include "sim/projectile.h"

namespace sim {
struct Sim;
}

namespace damage {

struct HitDamage {
  bool counts = false;  // above 0.01
  float amount = 0;
};

HitDamage hit_damage(const sim::ArmorTemplate& target, const sim::ProjectileTemplate& projectile,
                     const sim::MaterialTable& table, sim::Vec3 start, sim::Vec3 point, sim::Vec3 velocity,
                     sim::Vec3 normal, int64_t hit_material);

// The explosion of a hit by a projectile of damage type 1 with a collision effect, 0.1 m off the surface, its
// radius the template's rounded to a whole number (halves to even); none for any other projectile.
std::optional<sim::Explosion> hit_explosion(const sim::ProjectileTemplate& projectile, const sim::MaterialTable& table,
                                            std::optional<sim::ObjectRow> owner, sim::Vec3 point, sim::Vec3 normal);

// One hit of a projectile, as the projectile step recorded it, handed over with a copy of the projectile: the hit
// is logged twice (the whole hit, and its owner with what it hit); an object in play that was hit on a bone notes
// the direction and whether it was the head; one not yet destroyed takes the hit's damage with the projectile
// cause, the owner blamed and a team-mate's share scaled by friendly fire; then a projectile that explodes on
// hitting explodes 0.1 m off the surface, sparing the object it hit directly.
void projectile_hit(sim::Sim& sim, const sim::Projectile& projectile, const sim::ProjectileHit& hit);

// The explosion of a projectile that ended with its effect (its time ran out, its fuse fired, its owner set it
// off): for damage types 1 and 4 only, at its position, with its template's radius as written, second material
// and that material's damage, and no object spared.
void projectile_explosion(sim::Sim& sim, const sim::Projectile& projectile);

}  // namespace damage
