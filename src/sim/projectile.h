// Projectiles in flight and the templates they are made from, and the records of charges a soldier has placed.
// A projectile's row stays in the Sim's projectile table after its flight ends; the row is reused only through
// the queue of ended projectiles, once the flight ended 10 s or more before, and its generation then counts up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/mover.h"
#include "sim/rows.h"
#include "sim/vectors.h"
#include "sim/shared_name.h"

namespace sim {

// A random-distribution value of the game's scripts: "CRD_UNIFORM/3/0" and the like.
enum class CrdKind : uint8_t { None = 0, Uniform = 1, Exponential = 2, Normal = 3 };

struct CrdValue {
  CrdKind kind = CrdKind::None;
  float first = 0;
  float second = 0;
};

// A template of kind Projectile, read once per projectile made and shared between the projectile and its users.
struct ProjectileTemplate {
  std::string name;                  // as written in the template's create command
  std::optional<uint32_t> material;  // "material", when it reads and is not negative
  uint32_t material_or_zero = 0;
  float mass = 1.0f;
  float drag = 0.0f;
  float gravity_modifier = 1.0f;  // scales gravity on the projectile
  float bounding_radius = 0;      // metres
  CrdValue time_to_live{CrdKind::Uniform, 3.0f, 0.0f};
  float explode_near_enemy_distance = -1.0f;
  float proximity_fuse_primer = -1.0f;
  int32_t damage_type = 0;
  float radius = 10.0f;  // metres
  int32_t material2 = -1;
  float force_on_explosion = 150.0f;
  float y_mod_on_explosion = 1.0f;
  float min_damage = 1.0f;
  float dist_to_start_lose_damage = 0.0f;
  float dist_to_min_damage = 0.0f;
  bool has_on_time_effect = false;
  bool has_collision_effect = false;
  bool die_after_coll = true;
  bool die_at_object_hit = false;
  bool detonate_on_water_collision = true;
  bool is_sticky = false;
  bool has_point_physics = true;
  bool has_engine = false;  // a direct child is an object template of kind Engine
};

// The byte values are the ones the replica and the logs carry; every state but Flying means the flight ended.
enum class ProjectileState : uint8_t { Hit = 0, Stuck = 1, Expired = 2, Detonated = 3, Withdrawn = 4, Flying = 255 };
std::string_view name(ProjectileState state);

// Where a soldier's strike aimed: the soldier, the point his aim met a surface, and his team.
struct Placement {
  ObjectRow soldier;
  Vec3 point{};
  Side team = Side::None;
};

// What a projectile hit: the world (an obstacle, the terrain or the water surface) or a control object.
enum class ProjectileHitKind : uint64_t { World = 0, Object = 1 };

struct ProjectileHit {
  ProjectileHitKind kind = ProjectileHitKind::World;
  ObjectRow row{};                  // the object hit, for an object hit only
  std::optional<uint64_t> part;     // the bone's index in the skeleton, for a bone hit only
  std::optional<SharedName> name;  // the obstacle's or object's name; none for the terrain and the water
  uint64_t tick = 0;
  Vec3 point{};
  Vec3 normal{};
  int32_t material = 0;
  Vec3 impact_velocity{};  // the projectile's velocity relative to the surface it hit
  bool water = false;      // the crossing of the water surface
  bool stop = false;       // the hit ended the flight or stuck the projectile
};

// Room a projectile row's hit list has for the hits of one step.
inline constexpr size_t PROJECTILE_HIT_ROOM = 4;
// The projectile table's room when the level starts, with a hit list of PROJECTILE_HIT_ROOM for each row: the
// most projectiles a level can have in flight or waiting out their reuse delay, 64 players each keeping 16 rows
// (a few seconds of a machine gun's fire); a game busier than that grows the table as it did before.
inline constexpr size_t PROJECTILE_ROOM = 1024;

struct Projectile {
  uint32_t generation = 0;  // projectiles the row held before this one, wrapping after 2^32
  std::optional<ObjectRow> owner;
  std::optional<Placement> placement;
  std::optional<double> ended_at;  // simulation time when the tick first saw the flight ended
  // The hits of the projectile's latest step, in the order they were applied. Nothing reads a hit after the step
  // that handed it to the damage code, while a body lying on the ground touches it every tick for as long as it
  // lives: a record of every hit would grow without end.
  std::vector<ProjectileHit> hits;
  std::shared_ptr<const ProjectileTemplate> projectile_template;
  double time_alive = 0;      // seconds since it was made
  // A projectile not flown as a point flies on its template's body; a rocket-driven point projectile carries its
  // engines in a separate body that collides with nothing.
  std::optional<Mover> body;
  std::optional<Mover> engine_body;
  Vec3 position{};
  Mat3 rotation{};
  Vec3 velocity{};
  Vec3 acceleration{};  // applied by the next flight step; gravity after every step
  float depth = 0;      // how far under water the last step that crossed the surface ended
  float time_to_live = 0;  // seconds, fixed when made
  Vec3 start_position{};   // hit damage falls off with the distance from here
  ProjectileState state = ProjectileState::Flying;
  bool effect = false;  // an ended projectile ends with its effect (an explosion for the explosive types)
};

// One entry of the projectile step's work list: hit number `hit` of the projectile, or its explosion. The step
// fills the list while it moves the projectiles and then hands each entry to the damage code, in order.
enum class WorkKind : uint64_t { Explosion = 0, Hit = 1 };
std::string_view name(WorkKind kind);

struct ProjectileWork {
  ProjectileRow projectile;
  WorkKind kind = WorkKind::Hit;
  uint64_t hit = 0;  // index into the projectile's hits, for a hit
  friend bool operator==(const ProjectileWork&, const ProjectileWork&) = default;
};

// The charges (mines, explosive packs) one soldier has placed with one firearm, as a ring of projectile rows.
struct PlacedCharge {
  std::optional<double> owner_gone_at;  // first time the owner was seen gone
  std::string firearm;                  // firearm name
  std::vector<ProjectileRow> projectiles;  // in ring order
  ObjectRow owner;                         // the soldier
  uint64_t limit = 0;                   // charges kept at once
  uint64_t cursor = 0;                  // ring position replaced next once the ring is full
};

}  // namespace sim
