// Projectiles in flight and the templates they are made from, and the records of charges a soldier has placed.
// A projectile's row stays in the Sim's projectile table after its flight ends; the row is reused only through
// the queue of ended projectiles, once the flight ended 10 s or more before.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/mover.h"
#include "sim/rows.h"
#include "sim/vectors.h"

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

enum class ProjectileState : uint8_t { Ended = 2, Detonated = 3, Removed = 4, Live = 255 };

// The target a scout designated for an artillery shell.
struct DesignationTarget {
  ObjectRow designator;
  Vec3 point{};
  Side team = Side::None;
};

struct Projectile {
  std::shared_ptr<const ProjectileTemplate> projectile_template;
  std::optional<ObjectRow> owner;
  std::optional<DesignationTarget> designation;
  std::optional<double> end_time;  // when the tick first saw the flight ended
  double age = 0;                  // seconds
  Vec3 position{};
  Vec3 previous_position{};
  Mat3 rotation{};
  Vec3 velocity{};
  float life = 0;  // seconds the projectile lives
  ProjectileState state = ProjectileState::Live;
  bool end_explosion = false;
  // A projectile not flown as a point flies on its template's body; a rocket-driven point projectile carries its
  // engines in a separate body that collides with nothing.
  std::optional<Mover> body;
  std::optional<Mover> engine_body;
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
