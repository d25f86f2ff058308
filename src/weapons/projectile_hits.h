// The hit test of a point projectile's step against the world (static obstacles, the obstacles projectiles carry,
// the soldiers' bones and the vehicles' parts, the terrain and the water surface), what a hit does to the
// projectile (it ends, sticks, or flies on), the proximity fuse, and the nearest surface along a segment.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/control_object.h"
#include "sim/obstacles.h"
#include "sim/projectile.h"
#include "world/ground.h"

namespace obstacle {
struct ObstacleSet;
}

namespace projectile {

namespace internal {
struct Best;
}

// Triangles of this material never stop a projectile.
inline constexpr uint32_t PASS_MATERIAL = 90;
// Material of the water surface.
inline constexpr int32_t WATER_MATERIAL = 1;

using Objects = base::Table<sim::ControlObject, sim::ControlObjectTag>;

// What a point projectile's step is tested against.
struct HitWorld {
  const world::GroundCast* ground = nullptr;
  std::span<const sim::Obstacle> static_obstacles;
  // The grid over the static obstacles (built with a 1 m margin, so that it lists every obstacle whose sphere test
  // could pass) and a kept list for its answers; without them every static obstacle is tested.
  const obstacle::ObstacleSet* grid = nullptr;
  std::vector<uint32_t>* grid_ids = nullptr;
  std::span<const sim::Obstacle> projectile_obstacles;
  const Objects* objects = nullptr;  // none: no object is hit
  // A kept list for one object's bone or part hits, refilled per object; none: a list of the test's own.
  std::vector<sim::HitRecord>* object_hits = nullptr;
  uint64_t tick = 0;
};

// Proximity fuses count only vehicles this heavy or heavier under water, and at most this heavy above it.
inline constexpr float FUSE_MASS_UNDER_WATER = 50000.0f;
inline constexpr float FUSE_MASS_MAX = 100000.0f;
inline constexpr float FUSE_SPEED2 = 6.25f;  // squared speed (m/s) a vehicle needs to set off a fuse above water

// The first hit along the segment the projectile flew through in its last step (from position - velocity * dt to
// position): the hit nearest to where it came from wins, and of equal ones the one tested first. Resets `depth`,
// and sets it to the depth under the surface when the water crossing wins.
std::optional<sim::ProjectileHit> hit_test(sim::Projectile& p, const HitWorld& world, float dt);

// The candidate hits of the step on the control objects: every object but the owner, a seated soldier only in an
// exposed seat of a vehicle that is not the owner; the segment is taken relative to the object's motion (the
// vehicle's, for a seated soldier). A soldier with a skeleton is hit on his bones, anything else part by part.
// `scratch` holds one object's hits at a time.
void test_objects(const Objects& objects, std::optional<sim::ObjectRow> owner, sim::Vec3 p, sim::Vec3 v, float dt,
                  internal::Best& best, std::vector<sim::HitRecord>& scratch);

// Whether the projectile's proximity fuse goes off: armed once its flight outlasted the primer, by a vehicle (not
// removed, not seated, no soldier) within the fuse distance: under water one of 50 t or more, above water one
// heavier than the projectile, of at most 100 t, moving at 2.5 m/s or more.
bool proximity_fuse(const sim::Projectile& p, const Objects& objects, bool under_water);

// The nearest point hit along the segment from start to start + delta: obstacles, objects (not removed, not seated,
// not `exclude`) and the terrain; a later candidate wins only when strictly nearer to start. `scratch` holds one
// object's hits at a time.
std::optional<sim::Vec3> surface_point(const world::GroundCast* ground, std::span<const sim::Obstacle> statics,
                                       std::span<const sim::Obstacle> carried, const Objects& objects,
                                       sim::Vec3 start, sim::Vec3 delta, std::optional<sim::ObjectRow> exclude,
                                       std::vector<sim::HitRecord>& scratch);

// What a hit does to a flying projectile, by its template's flags; a recorded hit is appended to `hits`. Hits on
// a projectile that no longer flies are dropped.
void apply_hit(sim::Projectile& p, sim::ProjectileHit hit);

}  // namespace projectile
