// The contacts of a projectile's full body: the contact pass of one body against the obstacles, the objects near
// it, the ground and the water, with the body tilted towards lying flat on what it touches. Each contact is handed
// back as a record that the projectile step turns into a hit.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/control_object.h"
#include "sim/material_table.h"
#include "sim/obstacles.h"
#include "sim/projectile.h"
#include "sim/projectile_body_scratch.h"

namespace world {
class Ground;
}
namespace obstacle {
struct ObstacleSet;
}
namespace sim {
struct Sim;
}

namespace projectile {

// What one body meets this tick.
struct BodyWorld {
  const world::Ground* ground = nullptr;
  std::span<const sim::Obstacle> statics;
  const obstacle::ObstacleSet* grid = nullptr;
  std::span<const sim::Obstacle> carried;  // every projectile's shapes; the body's own are passed over
  const sim::MaterialTable* materials = nullptr;
  base::Table<sim::ControlObject, sim::ControlObjectTag>* objects = nullptr;
  std::span<const sim::ObjectRow> left_out;  // rows the body never meets
  sim::ProjectileRow self;
  float dt = 0;
};

// The contacts of the body this tick, in part order and log order, into `out`; a resting body makes none and is
// left as it is.
void body_contacts(sim::Mover& body, const BodyWorld& world, std::vector<BodyContact>& out);
// The same with kept working lists, as the step runs it.
void body_contacts(sim::Mover& body, const BodyWorld& world, std::vector<BodyContact>& out, BodyScratch& scratch);
// Gives a projectile just made on a body of its own, and the pass's kept lists, the room of what its flight can
// touch in one step: its parts' logs as an object's, a found contact and a hit per log entry, a pair's hits per
// contact point of the body's parts or any object's, the objects of the table near it. A grenade or a bomb first
// touching the ground or a body late in the round then allocates nothing.
void give_body_room(sim::Sim& sim, sim::Projectile& p);

// The corrections of a part's contacts, with the body turned up to 10 degrees a tick towards lying flat against
// the mean normal; a part on a spring, or without a push, is corrected as any body's part.
void apply_body_corrections(sim::MoverPart& part, sim::BodyState& body);

// The orientation turned about the axis by the angle in degrees; a zero axis leaves it unchanged.
sim::Mat3 turn_about(const sim::Mat3& orientation, sim::Vec3 axis, float angle_deg);

// The rows that ride on the projectile (what its spawners made), into `out`.
void ridden_rows(const sim::Sim& sim, sim::ProjectileRow row, std::vector<sim::ObjectRow>& out);

}  // namespace projectile
