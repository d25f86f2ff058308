// The capture of the Sim into a Replica once per server step, and the writing of a client's control inputs into
// its soldier before the tick. The capture reads the Sim and changes nothing; the inputs change only the soldier's
// input slots, their mask and the inputs-given mark.
#pragma once

#include <cstdint>
#include <span>

#include "replica/replica.h"
#include "sim/bot_controller.h"
#include "sim/rows.h"

namespace sim {
struct Sim;
}

namespace replica {

// The world of the Sim's current tick, quantised for the wire. Relies on the Sim's rule that a player's soldier
// row, when it has one, is a row of the object table (the table never shrinks).
Replica capture(const sim::Sim& sim);
// The same written into `out`, whose lists and texts keep their room: in the steady state of a game, nothing is
// allocated.
void capture_into(Replica& out, const sim::Sim& sim);

// The inputs of one soldier as its slots hold them: absent unless the object is a soldier whose inputs were
// given. Exposed for the bots' captures and the tests.
std::optional<ReplicaInputs> capture_inputs(const sim::Sim& sim, sim::PlayerRow row);

// Replaces the input slots of the player's soldier with 55 zeros, then writes each input whose index is below 55
// (a later pair for an index wins) and sets its mask bit, and marks the inputs given (also for an empty list).
// Nothing happens for a row outside the player table, a player without a soldier in play, or an object without
// the soldier block.
void apply_inputs(sim::Sim& sim, uint64_t player, std::span<const sim::ControlInput> inputs);

}  // namespace replica
