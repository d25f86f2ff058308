// The level's read-only segment questions: is the straight segment from a to b blocked for passage, is it
// blocked for sight (a the eye, b the target), and where does a thing dropped at a point come to rest. The
// terrain is sampled every 2 m, then the static obstacles near the segment are tested through the obstacle
// grid. Callable from any thread at any time after the Level exists; the first caller builds the obstacles.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "sim/obstacles.h"
#include "sim/vectors.h"

namespace obstacle {
struct ObstacleSet;
}
namespace world {
struct World;
}

namespace sim {

struct Level;

// What the queries read: the terrain of a world, an obstacle list and the grid built over exactly that list. The
// Level's form reads its world and its two one-time slots; tests and benchmarks hand in lists of their own.
struct SolidWorld {
  const world::World& world;
  std::span<const Obstacle> obstacles;
  const obstacle::ObstacleSet& grid;
};

inline constexpr float SIGHT_CLEARANCE_M = 0.2f;      // a line of sight must pass this far above the ground
inline constexpr float SPHERE_MARGIN_M = 1.0f;        // obstacles within their radius plus this get the mesh test
inline constexpr uint32_t SIGHT_SKIPPED_MATERIAL = 90;  // faces of this material never block sight

// Whether a bounding sphere, grown by the margin, reaches the segment from p0 along d: the cheap test before a
// thing's mesh or parts are tested against the segment.
inline bool sphere_reaches(Vec3 centre, float radius, Vec3 p0, Vec3 d) {
  const float dd = dot(d, d);
  const float u = dd == 0 ? 0.0f : std::clamp(dot(centre - p0, d) / dd, 0.0f, 1.0f);
  const Vec3 off = centre - (p0 + d * u);
  return (radius + SPHERE_MARGIN_M) * (radius + SPHERE_MARGIN_M) >= dot(off, off);
}

// True when the segment cannot be passed: the terrain lies strictly above a sample (b included), or a mesh
// face is crossed from either side.
bool segment_blocked(const Level& level, Vec3 a, Vec3 b);
bool segment_blocked(const SolidWorld& solid, Vec3 a, Vec3 b);

// Gives the calling thread's segment and sight lists their room over the level's obstacles, as their first test
// would; the round's start calls it, so that a first test minutes later allocates nothing.
void give_query_room(const Level& level);

// True when the segment cannot be seen along: a sample before b lies less than 0.2 m above the terrain, or a
// face looking at the eye, not of material 90, of an obstacle outside the projectile group is crossed. After a
// thread's first queries it allocates nothing.
bool sight_blocked(const Level& level, Vec3 a, Vec3 b);
bool sight_blocked(const SolidWorld& solid, Vec3 a, Vec3 b);

// The obstacle stage of the sight test for the segment from s to s + d, with this thread's candidate list.
bool obstacle_ray_hit(const Level& level, Vec3 s, Vec3 d);
bool obstacle_ray_hit(const SolidWorld& solid, Vec3 s, Vec3 d);

struct DropPose {
  Vec3 position;              // on the terrain or on the nearest upward face below or above
  std::array<Vec3, 3> axes;   // N × (f × N), N, f × N; not normalised
};

// Where a thing dropped at `p` comes to rest, facing `forward`: the terrain, or an obstacle face found by a
// probe 1000 m straight down when it lies strictly nearer than the terrain.
DropPose drop_pose(const Level& level, Vec3 p, Vec3 forward);
DropPose drop_pose(const SolidWorld& solid, Vec3 p, Vec3 forward);

}  // namespace sim
