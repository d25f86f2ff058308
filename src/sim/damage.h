// The one way damage reaches a control object: an amount (negative heals) and a cause code. An object without
// armour takes none. The weapons and damage code owns the full rules (kickback, friendly fire, death and
// destruction); until it arrives this applies the amount to the hit points, logs it with the Sim's current damage
// source and marks the object destroyed when its hit points fall to 0.001 or less.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim.h"

namespace damage {

// Cause codes the simulation core uses.
inline constexpr uint8_t CAUSE_SUBMARINE = 6;            // crush depth and suffocation
inline constexpr uint8_t CAUSE_LOST_VEHICLE = 9;         // abandoned spawner vehicle
inline constexpr uint8_t CAUSE_CERTAIN_DESTRUCTION = 13;

void damage_soldier(sim::Sim& sim, sim::ObjectRow row, float amount, uint8_t cause);

// Notes `source` in an object's list of recent damage sources; false when it is there already (then nothing
// changes). A new source gets the weight the earlier ones left of 1, or all of 1 when they left nothing, and
// pushes out the oldest when the list is full.
bool note_source(std::vector<sim::SourceEntry>& sources, const sim::DamageSource& source);

}  // namespace damage
