// Team think, the side's plan every `split_period_s` seconds: the picture and the per-flag bookkeeping brought up
// to date, the squads kept whole and sent to flags by the split, their trips kept, their people's orders and rides
// written, the aircraft manned, the kits filled in, and the side's trace lines. Runs under the Team's lock; it
// reads the think input and changes only the `Team`.
#pragma once

#include "bots/team/think_records.h"
#include "bots/team/think_scratch.h"

namespace think {

inline constexpr float GATHER_LEADER_M = 80.0f;  // a leader with a walking member this near has gathered

// Team switches that select steps of the think.
inline constexpr size_t SQUAD_SWITCH = 1;
inline constexpr size_t SIGHT_SWITCH = 5;
inline constexpr size_t WING_SWITCH = 6;

// The input as the steps read it.
ThinkView view_of(const bots::ThinkInput& input);

// One think at `now`; the trace lines are printed while the bots' trace switch is on.
void team_think(bots::Team& team, double now, const bots::ThinkInput& input, const bots::WorldView& world);
// The same with the trace chosen by the caller: each line is written to standard error as one write.
void team_think(bots::Team& team, double now, const bots::ThinkInput& input, const bots::WorldView& world,
                bool trace);

}  // namespace think
