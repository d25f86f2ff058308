// The object spawners in the tick: spawners follow what carries them, hold a fresh vehicle in place until someone
// drives it, free the slots of objects that are gone, count down and make the replacement through the object
// factory, never onto a human player's soldier. The last phase of the tick, before the vehicles' upkeep.
#pragma once

#include <vector>

#include "sim/craft.h"
#include "sim/sim.h"

namespace damage {

// How close a human soldier on foot must stand to a spawn position to keep a vehicle from being made there.
inline constexpr float HUMAN_BLOCKS_SPAWN_M = 2.0f;
// A held vehicle is let go once any of its part inputs reaches this magnitude.
inline constexpr float HOLD_RELEASE_INPUT = 0.1f;

void spawner_step(sim::Sim& sim, float dt);

// True when some craft part takes a control input.
bool takes_input(const std::vector<sim::CraftPart>& parts);
// The largest magnitude of the current inputs of the craft parts that take one; 0 when none does.
float largest_part_input(const std::vector<sim::CraftPart>& parts);

}  // namespace damage

namespace sim {

// True when a human player's soldier in play, on foot and not removed, stands closer than HUMAN_BLOCKS_SPAWN_M
// to `position`: a vehicle is not made on top of him.
bool human_on_spot(const Sim& sim, Vec3 position);

// An object made by a spawner takes the spawner's abandonment rule: how far it may go and how long it lives once
// it is left there.
void take_lost_rule(ControlObject& made, const SpawnerState& spawner);

}  // namespace sim
