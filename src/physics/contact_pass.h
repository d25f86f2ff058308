// The contact pass of the movement code: each tick every awake body meets the static and projectile obstacles,
// the other bodies, the terrain and the water; each contact feeds the touching part's accumulator and its logs,
// the corrections turn the accumulator into a push of the body, and the grip into friction and drive. Nothing
// here fails: a missing material behaves as material 0, and non-finite values are left to the integrator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/contact_scratch.h"
#include "sim/control_object.h"
#include "sim/material_table.h"
#include "sim/mover.h"
#include "sim/obstacles.h"

namespace world {
class Ground;
}
namespace obstacle {
struct ObstacleSet;
}

namespace contact {

inline constexpr float SLOW2 = 0.1f;              // squared point speed at or below which a contact is not logged
inline constexpr float SMALL_BODY_M = 4.0f;       // below it the finer shapes are used
inline constexpr float SOLDIER_GAP_M = 0.65f;     // a soldier's later points push level within this height
inline constexpr uint32_t LADDER_FIRST = 192, LADDER_LAST = 195;
inline constexpr float GRAVITY = -14.73f;
// The obstacle reference of a contact with a projectile's shape: its index in the lent list, with this bit.
inline constexpr uint64_t DYNAMIC_OBSTACLE_BIT = uint64_t{1} << 63;

// The three surface values of a material; an index without a record uses material 0, and without that too
// these defaults.
struct Material {
  float friction = 1.0f;
  float elasticity = 1.0f;
  float resistance = 1.0f;
};
Material material(const sim::MaterialTable* table, uint32_t index);

// What the tick hands the pass: the level's ground, its static obstacles (and their grid), the lent projectile
// obstacles and the material table.
struct Context {
  const world::Ground* ground = nullptr;
  std::span<const sim::Obstacle> statics;
  const obstacle::ObstacleSet* grid = nullptr;  // none: the linear scan
  std::span<const sim::Obstacle> dynamics;
  const sim::MaterialTable* materials = nullptr;
};

// The part's frame in the world, and the point its contacts are measured from (the part's world origin).
sim::Frame part_world_transform(const sim::MoverPart& part, const sim::BodyState& body);
sim::Vec3 reference_point(const sim::MoverPart& part, const sim::BodyState& body);

struct Carried {
  bool set = false;
  sim::Vec3 push{};
};

// One contact into the accumulator: push and velocity fix merged per axis, the running means, the material mix.
void accumulate(sim::ContactAccumulator& acc, uint8_t& grip_state, sim::Vec3 offset, sim::Vec3 velocity,
                sim::Vec3 normal, float depth, const Material& own, const Material& other, uint8_t contact_flag,
                const Carried& carried);

// The merge of one component: a stored 0 takes the candidate, the same sign keeps the larger, else they add.
float merge(float stored, float candidate);

void resolve_obstacles(sim::MoverPart& part, sim::BodyState& body, const sim::Obstacle& obstacle, uint64_t reference,
                       bool small, const sim::MaterialTable* materials, const Carried& carried, float dt);
// The immersion depth of the part (0 when dry).
float resolve_ground(sim::MoverPart& part, sim::BodyState& body, const world::Ground& ground,
                     const sim::MaterialTable* materials, const Carried& carried);
void apply_corrections(sim::MoverPart& part, sim::BodyState& body);
// Room in a touching part's logs (one with contact points or collision meshes) for a tick's entries, taken before
// its first contact: the contact pass gives it to every object's parts, the projectile bodies' pass to theirs.
void give_log_room(sim::MoverPart& part);

struct GripResult {
  bool hit = false;
  sim::Vec3 force{};
  sim::Vec3 axis{};
};
// The part's `contact_flag` is its grip mode in force (the seat code switches a roll grip while occupied).
GripResult grip(sim::MoverPart& part, sim::BodyState& body, float gravity,
                const std::optional<sim::DriveInfo>& default_drive);
void attachment_spring(sim::MoverPart& part, sim::BodyState& body, float gravity, float dt);
std::vector<WheelDemand> part_pass(sim::Mover& mover, float gravity, float dt,
                                   const std::optional<sim::DriveInfo>& default_drive);
// The same into `demands` (cleared first).
void part_pass(sim::Mover& mover, float gravity, float dt,
               const std::optional<sim::DriveInfo>& default_drive, std::vector<WheelDemand>& demands);

// The pair routines of bodies: the tester's points against the other's part. `b_row` and `a_row` name the bodies
// in the other side's log; `a_ignores`/`b_ignores` drop that side's log entries.
struct Side {
  sim::Mover* mover = nullptr;
  uint64_t part = 0;
  sim::ObjectRow row;
  bool ignores = false;  // this side records no contact with the other
};
void collide_pair(Side a, Side b, const sim::MaterialTable* materials, float dt, float scale);
// The same with a kept list for the tester's hits.
void collide_pair(Side a, Side b, const sim::MaterialTable* materials, float dt, float scale,
                  std::vector<PairHit>& hits);

// The obstacle candidates of a body (static first, then dynamic, each in list order): by the grid when the
// context has one, else by the linear scan. Both give the same list.
std::vector<Candidate> obstacle_candidates(const Context& context, const sim::BodyState& body, float radius,
                                           float dt, bool use_grid);
// The same into `out` (cleared first), with `cell_items` as the grid's working list.
void obstacle_candidates(const Context& context, const sim::BodyState& body, float radius, float dt, bool use_grid,
                         std::vector<Candidate>& out, std::vector<uint32_t>& cell_items);

// Pushes two soldiers apart horizontally; nothing when they are more than 1.8 m apart in height or 1 m apart.
void separate_soldiers(sim::BodyState& a, sim::BodyState& b);

// The pass over the whole table; the tick hands it the simulation's kept lists.
void step(base::Table<sim::ControlObject, sim::ControlObjectTag>& objects, const Context& context, float dt);
void step(base::Table<sim::ControlObject, sim::ControlObjectTag>& objects, const Context& context, float dt,
          Scratch& scratch);

}  // namespace contact
