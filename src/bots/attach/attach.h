// Attaching bot controllers to the sides of a game: one factory for side 1 and one for side 2, both sharing one
// world of bodies that is built (navigation mesh, cover points) before this returns. Which kind of bots plays is the
// process-wide TEAM_BOTS, written once by the server's start-up before the game is made.
#pragma once

#include "sim/sim.h"

namespace bot_api {

inline constexpr const char* BOTS_VERSION = "1.24.0";  // named in the notice of team play

// TEAM_BOTS: true when the bots play as teams, false when each plays alone (true until written).
void set_team_bots(bool team);
bool team_bots();

// Team bots when TEAM_BOTS is set, else lone bots: a new shared world and a factory per side, replacing (and
// destroying) the factories the Sim held.
void attach_bots(sim::Sim& sim);
// Team bots, with the notice "bots 1.24.0: team bots on both sides" on standard error at the first call in the
// process.
void attach_team_bots(sim::Sim& sim);

}  // namespace bot_api
