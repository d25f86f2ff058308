// A shot leaving a soldier's held weapon: aimed along his eye, it becomes pending shots (one per firing position,
// each with its projectile template, tracers in turn) that the tick spawns later in the same step, or the strike
// of a "magtype" 2 weapon that the tick resolves itself; then the weapon's recoil is drawn.
#pragma once

#include <cstdint>

#include "sim/body.h"
#include "sim/soldier.h"

namespace soldier {

inline constexpr uint32_t RECOIL_TICKS_LONG = 20;   // recoil that goes back ("setgobackonrecoil")
inline constexpr uint32_t RECOIL_TICKS_SHORT = 8;
inline constexpr uint8_t RECOIL_NONE = 2;           // a "recoil_mode" without recoil force

// Fires the held weapon once; nothing happens when the soldier holds none. `gravity` is the soldier's vertical
// acceleration that the shots' root velocity allows for.
void fire_action(sim::SoldierAnim& soldier, const sim::BodyState& body, float gravity);

}  // namespace soldier
