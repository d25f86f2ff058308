// The collision shapes that flying projectiles carry (a crate's sides, a boat's hull dropped as a projectile),
// placed in the world by their projectile's position and rotation. The list is rebuilt in place whenever
// projectiles spawn or step, so a steady set of shapes allocates nothing.
#include <algorithm>

#include "sim/frames.h"
#include "sim/sim.h"
#include "weapons/projectile_step.h"

namespace projectile {

void rebuild_obstacles(sim::Sim& sim) {
  std::erase_if(sim.projectile_pairs, [&sim](const sim::ProjectileShapes& pair) {
    return !sim.projectiles.contains(pair.projectile) ||
           sim.projectiles[pair.projectile].state != sim::ProjectileState::Flying;
  });
  std::vector<sim::Obstacle>& shapes = sim.projectile_shapes;
  size_t n = 0;
  for (const sim::ProjectileShapes& pair : sim.projectile_pairs) {
    if (!pair.shapes) continue;
    const sim::Projectile& p = sim.projectiles[pair.projectile];
    for (const sim::Obstacle& local : *pair.shapes) {
      // Assigning over a kept entry reuses its name's and mesh list's room.
      if (n < shapes.size()) {
        shapes[n] = local;
      } else {
        shapes.push_back(local);
      }
      sim::Obstacle& placed = shapes[n++];
      placed.rotation = sim::multiply(p.rotation, local.rotation);
      placed.position = p.position + sim::multiply(p.rotation, local.position);
      placed.centre = p.position + sim::multiply(p.rotation, local.centre);
      placed.projectile = pair.projectile;
    }
  }
  shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(n), shapes.end());
}

}  // namespace projectile
