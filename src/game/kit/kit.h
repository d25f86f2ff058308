// Kits lying on the map: a soldier's kit object is a placed object of kind "kit" that he carries while it is his.
// When he is taken out of play (or picks up another kit) the kit goes back to the ground where he stands and
// vanishes 30 s later unless taken again. The pick-up chooses the nearest kit in reach, the lowest row among
// equally near ones.
#pragma once

#include <compare>
#include <cstdint>

#include "sim/sim.h"

namespace kit {

inline constexpr double KIT_LIFETIME_S = 30.0;  // a returned kit lies this long before it vanishes
inline constexpr float KIT_REACH_M = 1.1f;      // reach beyond the kit template's radius

// Returns the soldier's kit to the ground under him; `keep_weapons` leaves the soldier his own equipment (the tick
// taking a soldier out of play). Nothing for a row without the soldier block; a soldier whose remembered kit row
// is past the placed-object table only forgets it.
void step(sim::Sim& sim, sim::ObjectRow soldier, bool keep_weapons);

// The tick at which a kit returned now vanishes: now + 30 s in whole ticks, halves away from zero, saturated.
uint64_t expiry_tick(uint64_t now, double dt);

// Whether placed object `kit` lies free within reach of `position`: not carried, not gone, of kind "kit", and
// strictly within its template's radius + 1.1 m (3-D).
bool in_reach(const sim::Sim& sim, sim::Vec3 position, sim::PlacedRow kit);

// Orders kits a and b by their squared distance to `position`.
std::partial_ordering nearer(const sim::Sim& sim, sim::Vec3 position, sim::PlacedRow a, sim::PlacedRow b);

// The kit the pick-up takes: the first in reach in row order, replaced only by a strictly nearer one.
std::optional<sim::PlacedRow> nearest_in_reach(const sim::Sim& sim, sim::Vec3 position);

}  // namespace kit
