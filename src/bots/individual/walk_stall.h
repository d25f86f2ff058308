// A walking bot that stops getting anywhere: it jumps, side-steps a soldier standing in its way, wiggles, and at
// last gives its point up as a dead end; stuck in place it chooses a free heading to follow for a while. Only the
// walker record and the handed lists change.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/walker_state.h"
#include "bots/individual/walk_inputs.h"
#include "sim/bot_controller.h"

namespace life {

// The stall handling of a walking (or walking and fighting) tick toward `point`, after steer_inputs and its
// companions filled `list`. True when the bot is stuck and `out` holds the tick's inputs instead (a held heading);
// false when `list` stands, with a jump or wiggle added. `soldiers` is a kept list for the soldier views the
// side-step reads.
bool walk_fight_step(WalkerState& walker, const sim::BotView& view, uint64_t& rng, uint64_t player,
                     std::optional<GroundPoint> point, bool may_walk, bool no_target,
                     std::vector<sim::ControlInput>& list, std::vector<sim::ControlInput>& out,
                     std::vector<bot_api::SoldierView>& soldiers);

// A free heading round the direction to the walker's spot (or a random one), the first of the longest clear
// probes (14 m, else 10 m) among 32; none clear: unstick with a 6 s hold. True when a heading was chosen.
bool choose_walk_direction(WalkerState& walker, const sim::BotView& view, uint64_t& rng);

// The first of eight headings 45 degrees apart from a random one that passes the unstick probe, held for `hold_s`.
// Either way the destination and the way are dropped and the anchor watch starts again.
bool unstick(WalkerState& walker, const sim::BotView& view, uint64_t& rng, double hold_s);

}  // namespace life
