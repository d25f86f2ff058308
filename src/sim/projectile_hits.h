// The hit test of a point projectile's step against the world (static obstacles, the obstacles projectiles carry,
// the terrain and the water surface), and what a hit does to the projectile: it ends, sticks, or flies on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "sim/obstacles.h"
#include "sim/projectile.h"
#include "world/ground.h"

namespace projectile {

// Triangles of this material never stop a projectile.
inline constexpr uint32_t PASS_MATERIAL = 90;
// Material of the water surface.
inline constexpr int32_t WATER_MATERIAL = 1;

// What a point projectile's step is tested against.
struct HitWorld {
  const world::GroundCast* ground = nullptr;
  std::span<const sim::Obstacle> static_obstacles;
  std::span<const sim::Obstacle> projectile_obstacles;
  uint64_t tick = 0;
};

// The first hit along the segment the projectile flew through in its last step (from position - velocity * dt to
// position): the hit nearest to where it came from wins, and of equal ones the one tested first. Resets `depth`,
// and sets it to the depth under the surface when the water crossing wins.
std::optional<sim::ProjectileHit> hit_test(sim::Projectile& p, const HitWorld& world, float dt);

// What a hit does to a flying projectile, by its template's flags; a recorded hit is appended to `hits`. Hits on
// a projectile that no longer flies are dropped.
void apply_hit(sim::Projectile& p, sim::ProjectileHit hit);

}  // namespace projectile
