// The individual step of a bot in team play: from the member's orders and its view it chooses what the bot does
// now (a `MoveKind` chosen by utility), writes that choice into the order fields of the bot's life, runs the life
// step and edits the inputs it produced. Runs on the simulation thread after the side's lock is released; it
// changes only the member's own records and the output list.
#pragma once

#include <vector>

#include "bots/individual/life.h"
#include "bots/individual/moves/move_state.h"
#include "bots/individual/moves/step_context.h"
#include "bots/params/params.h"
#include "sim/bot_view.h"

namespace moves {

// The parts of a team member that its step reads and writes, for the length of one call.
struct Member {
  life::Life& life;
  MoveState& step_state;
  StepMarks& step_marks;
  const params::BotParams& params;
  const MoveSwitches& switches;
  uint8_t skill = 1;
  SlotState& slot_state;
};

// One step of the member: its inputs of this tick into `out` (emptied first).
void step(std::vector<sim::ControlInput>& out, Member member, const sim::BotView& view, const StepContext& context);

// The utility of one kind in a situation.
float utility(MoveKind kind, const MoveSituation& s, const params::BotParams& p);
// The kind to hold now: the current one while it is the best, younger than a second with a positive utility, or
// within util_margin of the best; else the best (ties to the earlier of GoToGoal, Fight, TakeCover, Retreat,
// FindMedic, Heal, Repair).
MoveKind choose(const MoveSituation& s, MoveKind current, double chosen_at, double now, const params::BotParams& p);

}  // namespace moves
