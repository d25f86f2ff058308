// What damage does to a soldier's animation: the death animation chosen from his stance, his fall and where he was
// hit; the flinch of a hit that does not kill; and the reset to standing that also takes him off a ladder.
#pragma once

#include "sim/body.h"
#include "sim/soldier.h"

namespace anim {

inline constexpr float LADDER_TOP_ZONE_M = 0.8f;  // a reset this close under a ladder's top steps off onto it

// "Back" when the last hit came along the body's facing, else (also without a hit) "Chest".
const char* hit_side(const sim::SoldierAnim& soldier, const sim::Mat3& orientation);

// Marks the soldier dead and plays his death: seated, only the upper body moves.
void death(sim::SoldierAnim& soldier, const sim::Mat3& orientation, bool in_vehicle);

// The upper body flinches from a hit, unless the soldier is thrown by an explosion.
void hit_reaction(sim::SoldierAnim& soldier, const sim::Mat3& orientation);

// Stands the soldier up and pushes him down; on a ladder's top he steps off onto it.
void reset_to_stand(sim::SoldierAnim& soldier, sim::BodyState& body);

}  // namespace anim
