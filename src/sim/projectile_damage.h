// The damage of a projectile hit (its material against the hit material, falling off with the distance flown and
// with a grazing angle) and the explosion a projectile with a collision effect makes where it hits. The projectile
// step hands its hits here.
#pragma once

#include <optional>

#include "sim/armor.h"
#include "sim/logs.h"
#include "sim/material_table.h"
#include "sim/projectile.h"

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

}  // namespace damage
