// Hit tests of point projectiles against obstacles, terrain and water, and the rules of what a hit does.
#include "weapons/projectile_hits.h"

#include <algorithm>
#include <utility>

#include "sim/obstacle/obstacle_set.h"
#include "sim/obstacle/segment_tests.h"
#include "weapons/projectile_internal.h"

namespace projectile {

namespace {

using internal::Best;
using internal::sphere_reaches;

sim::Vec3 scaled(sim::Vec3 a, float s) { return a * s; }

void test_obstacle(const sim::Obstacle& o, sim::Vec3 p0, sim::Vec3 d, sim::Vec3 v, Best& best);

void test_obstacles(std::span<const sim::Obstacle> list, sim::Vec3 p0, sim::Vec3 d, sim::Vec3 v, Best& best) {
  for (const sim::Obstacle& o : list) test_obstacle(o, p0, d, v, best);
}

// The static obstacles the grid lists for the segment, ascending, so in the order of the list itself: the same
// hits as testing the whole list.
void test_listed(const HitWorld& world, sim::Vec3 p0, sim::Vec3 d, sim::Vec3 v, Best& best) {
  // Needs both the grid and a list to put its answers in; if either is missing, the whole list is
  // tested.
  if (!world.grid || !world.grid_ids) {
    test_obstacles(world.static_obstacles, p0, d, v, best);
    return;
  }
  obstacle::query(*world.grid, p0, d, *world.grid_ids);
  for (uint32_t i : *world.grid_ids) {
    // The ids are indices into the static list, and one past its end is skipped.
    if (i < world.static_obstacles.size()) test_obstacle(world.static_obstacles[i], p0, d, v, best);
  }
}

void test_obstacle(const sim::Obstacle& o, sim::Vec3 p0, sim::Vec3 d, sim::Vec3 v, Best& best) {
  if (o.projectile_group || o.meshes.empty()) return;
  // The bounding sphere is tested first, to spare the costlier test against the mesh.
  if (!sphere_reaches(o.centre, o.radius, p0, d)) return;
  // The second mesh is used when there is one, otherwise the only one.
  const sim::CollisionMesh& mesh = *o.meshes[o.meshes.size() > 1 ? 1 : 0];
  const obstacle::SegmentHit h =
      obstacle::segment_hit(mesh, o.rotation, o.position, o.scale, p0, d, false, PASS_MATERIAL);
  if (!h.hit) return;
  best.offer(sim::ProjectileHit{.kind = sim::ProjectileHitKind::World, .name = o.template_name, .point = h.point,
                                .normal = h.normal, .material = static_cast<int32_t>(h.material),
                                .impact_velocity = v});
}

}  // namespace

std::optional<sim::ProjectileHit> hit_test(sim::Projectile& p, const HitWorld& world, float dt) {
  const sim::Vec3 d = scaled(p.velocity, dt);
  // The position has already been advanced, so the step is traced back: at 100 m/s and 0.05 s the
  // segment starts 5 m behind.
  const sim::Vec3 p0 = p.position - d;
  Best best{.end = p.position};
  test_listed(world, p0, d, p.velocity, best);
  test_obstacles(world.projectile_obstacles, p0, d, p.velocity, best);
  if (world.objects) {
    std::vector<sim::HitRecord> own;
    test_objects(*world.objects, p.owner, p.position, p.velocity, dt, best, world.object_hits ? *world.object_hits : own);
  }
  // Kept beyond its own test, because the water test below needs to know where the ground was met.
  std::optional<world::TerrainHit> terrain;
  if (world.ground) {
    terrain = world.ground->segment_hit(p0, d);
    if (terrain) {
      best.offer(sim::ProjectileHit{.kind = sim::ProjectileHitKind::World, .point = terrain->point,
                                    .normal = terrain->normal,
                                    .material = world.ground->material_at(terrain->point.x, terrain->point.z),
                                    .impact_velocity = p.velocity});
    }
  }
  p.depth = 0;
  if (world.ground) {
    const float level = world.ground->water_level_m();
    // Counts only a step that goes from the surface or above to the surface or below, and not when
    // the terrain was met above the water.
    const bool crossed = p0.y >= level && level >= p.position.y && (!terrain || terrain->point.y <= level);
    if (crossed) {
      // A step that runs along the surface itself crosses it where it starts.
      const float fall = p.position.y - p0.y;
      // The share of the step flown at the surface: from 12 down to 8 with the water at 10, t is
      // -2 / -4 = 0.5. If this hit wins, the depth is 10 - 8 = 2.
      const float t = fall != 0 ? (level - p0.y) / fall : 0.0f;
      if (best.offer(sim::ProjectileHit{.kind = sim::ProjectileHitKind::World, .point = p0 + d * t,
                                        .normal = {0, 1, 0}, .material = WATER_MATERIAL,
                                        .impact_velocity = p.velocity, .water = true})) {
        p.depth = level - p.position.y;
      }
    }
  }
  if (best.hit) best.hit->tick = world.tick;
  return best.hit;
}

void apply_hit(sim::Projectile& p, sim::ProjectileHit hit) {
  if (p.state != sim::ProjectileState::Flying) return;
  const sim::ProjectileTemplate& t = *p.projectile_template;
  // Material and flag must both match, as the material alone could also come from a hit on
  // terrain.
  const bool water = hit.kind == sim::ProjectileHitKind::World && hit.material == WATER_MATERIAL && hit.water;
  // Returns before the hit is recorded, so the projectile flies on with no trace of the water in
  // its hits.
  if (water && !t.detonate_on_water_collision) return;
  // A collision effect ends the flight even when no flag says the projectile dies. With neither,
  // it flies on and the hit is still recorded.
  auto end_by_collision = [&](bool dies) {
    if (dies) {
      hit.stop = true;
      p.state = sim::ProjectileState::Hit;
      p.effect = t.has_collision_effect;
    } else if (t.has_collision_effect) {
      hit.stop = true;
      p.state = sim::ProjectileState::Hit;
      p.effect = true;
    }
  };
  // A hit without a name, such as terrain or water, cannot make the projectile stick, and
  // die_at_object_hit does not apply to it.
  if (!hit.name) {
    end_by_collision(t.die_after_coll);
  } else if (t.is_sticky) {
    // Sticking comes before the flags that end the flight, and it moves the projectile onto the
    // hit point and stops it.
    hit.stop = true;
    p.state = sim::ProjectileState::Stuck;
    p.position = hit.point;
    p.velocity = {};
  } else {
    end_by_collision(t.die_at_object_hit || t.die_after_coll);
  }
  // Appended last, since the branches above still set the stop mark on the hit and the move gives
  // it away.
  p.hits.push_back(std::move(hit));
}

}  // namespace projectile
