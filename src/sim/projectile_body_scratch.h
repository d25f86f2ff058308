// The contacts of a projectile's body and the lists its contact pass fills for every body, kept in the Sim from
// tick to tick so that a bouncing or lying body is stepped without allocating: cleared and refilled.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sim/contact_scratch.h"
#include "sim/projectile.h"
#include "sim/rows.h"
#include "sim/vectors.h"
#include "sim/shared_name.h"

namespace projectile {

// One contact of the body: with an object (its row) or the world (an obstacle by name, or the terrain and water
// without one).
struct BodyContact {
  std::optional<sim::SharedName> name;
  sim::ProjectileHitKind kind = sim::ProjectileHitKind::World;
  sim::ObjectRow row{};
  int32_t material = 0;
  sim::Vec3 offset{};    // the contact point less the body's position
  sim::Vec3 velocity{};  // the point's velocity at the contact
  sim::Vec3 normal{};
};

// An impulse-log entry of a body's part that came from an object.
struct FromObject {
  size_t part = 0;
  size_t entry = 0;
  sim::ObjectRow row{};
};

struct BodyScratch {
  contact::Scratch contact;  // obstacle candidates, the grid's working list, the pair hits
  std::vector<sim::ObjectRow> others;
  std::vector<FromObject> from_objects;
  std::vector<BodyContact> contacts;
};

}  // namespace projectile
