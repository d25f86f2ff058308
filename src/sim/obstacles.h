// Obstacles: placed collision-mesh sets of the level's fixed objects and of the parts that objects carry, each
// with a bounding sphere for quick rejection and the flags its template gives. The level's static list is built
// once, by the first user of its slot, and never changes afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/vec3.h"
#include "sim/collision_mesh.h"
#include "sim/rows.h"
#include "sim/vectors.h"
#include "sim/shared_name.h"

namespace sim {

struct Level;

struct Obstacle {
  std::optional<ObjectRow> owner;  // the object that carries it; none for every static obstacle
  std::optional<ProjectileRow> projectile;  // the projectile that carries it, for a projectile's shapes
  SharedName template_name;       // the object template, as written where it was defined
  std::vector<std::shared_ptr<const CollisionMesh>> meshes;  // in file order; empty: never tested
  Vec3 local_min;                 // box of all meshes in the mesh's own frame, unscaled
  Vec3 local_max;
  Mat3 rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // columns: the local axes in world axes
  Vec3 position;                             // world origin of the mesh's frame [m]
  Vec3 scale{1, 1, 1};                       // applied along the local axes before rotation
  Vec3 centre;                               // bounding-sphere centre, world [m]
  float radius = 0;                          // bounding-sphere radius [m]
  float damage = 5;                          // the template's "damage"
  bool is_obstacle = false;                  // the template's kind is "obstacle"
  bool projectile_group = false;             // "addtocollisiongroup" lists "c_cgprojectiles": sight passes it
};

// The shared collision meshes of one geometry with the box that holds all of them.
struct CollisionShape {
  std::vector<std::shared_ptr<const CollisionMesh>> meshes;
  Vec3 min;
  Vec3 max;
};

// A placed object that becomes a vehicle at the round start.
struct PlacedVehicle {
  std::string template_name;
  base::Vec3d position;  // [m]
  base::Vec3d rotation;  // yaw, pitch, roll [deg]
};

// The level's fixed obstacles: the objects the scripts placed (script order), then the start objects of the
// object spawners (last spawner first); vehicles and moving objects are left out. What the Level's slot holds
// (sim::static_obstacles, level_slots.h), with the count of templates the build's visit caps left out.
struct StaticObstacleBuild {
  std::vector<Obstacle> obstacles;
  uint64_t templates_cut = 0;
};
StaticObstacleBuild build_static_obstacles(const Level& level);

// The obstacles a template carries in its parts of kind obstacle, relative to the object's own frame, with what the
// caps cut on the way: what the Level's `carried_obstacles` keeps per template (create::physics_from_template).
struct CarriedObstacles {
  std::vector<Obstacle> obstacles;
  uint64_t nodes_cut = 0;      // nodes of the template's tree that the node cap kept out of the search for parts
  uint64_t templates_cut = 0;  // templates below the parts that the visit caps left out (each with its subtree)
};

// The placed objects whose templates become ControlObjects and that have a position, in script order.
std::vector<PlacedVehicle> placed_vehicles(const Level& level);

}  // namespace sim
