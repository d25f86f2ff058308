// The line of fire against the vehicles' hulls: whether the straight line from a gun to an aim point runs through
// a vehicle's parts, tested part by part as a projectile's hit test tests them. The level's walls and terrain are
// the sight test's; a parked vehicle between a shooter and his enemy is this one's. The kept hit list is refilled
// per vehicle and carries nothing from one call to the next.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "sim/rows.h"
#include "sim/skeleton.h"
#include "sim/vectors.h"

namespace sim {
struct Sim;
}

namespace bot_api {

inline constexpr size_t HULL_HIT_ROOM = 64;  // one vehicle's part hits that a kept list holds without growing

// The two vehicles a line of fire passes freely: the target's own (a shot into it is the shot wanted) and the
// shooter's (his gun sits on it).
struct HullPass {
  std::optional<sim::ObjectRow> target;
  std::optional<sim::ObjectRow> own;
};

// The vehicle the player's soldier sits in, as the Sim has it; none for a player on foot or without a soldier.
std::optional<sim::ObjectRow> vehicle_of(const sim::Sim& sim, sim::PlayerRow player);

// True when the segment from `from` to `to` hits a part of a vehicle (an object with seats, not removed) other
// than the two `pass` names. Vehicles are walked in row order and the walk stops at the first hit; a vehicle
// whose bounding sphere, grown by 1 m, misses the segment gets no part test.
bool hull_in_line(const sim::Sim& sim, sim::Vec3 from, sim::Vec3 to, HullPass pass,
                  std::vector<sim::HitRecord>& hits);

}  // namespace bot_api
