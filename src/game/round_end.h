// The end of a round and the start of the next: a round is decided by tickets or by a game mode's own rule, its
// world is cleared at once, and after a pause of 10 s it is cleared again and a fresh round starts from the
// level's scripts. The tick calls these in its round rules; nothing here runs the other rules.
#pragma once

#include "sim/sim.h"

namespace sim {

inline constexpr float RESTART_PAUSE_S = 10.0f;  // seconds between a round's end and the next round

// Takes the round's world away: every control object is removed (rows stay), projectiles and placed charges go,
// and every player is out of play with no soldier, no respawn wait and no chosen spawn group. A player keeps his
// row and his side.
void end_round(Sim& sim);

// Starts the next round: running again from now, spawners and placed objects emptied, the round start run, the
// spawn waves reset (their length kept), every bot controller dropped, and the start delay counted again when
// there is one.
void restart_round(Sim& sim);

// The round result, asked once per tick after the rules of the game modes while the round runs: the winner a
// mode rule recorded this tick, else by tickets (side 1 out: side 2 wins; side 2 out: side 1; both: a draw). A
// side is out at 0 tickets or below unless the tickets are pinned. On an end the round is marked over with its
// winner, counted, the restart pause starts and the world is cleared. True when the round ended now.
bool decide_round(Sim& sim);

// The pause after a round's end, while the round is over: counts down by dt and, when it has run out, clears the
// world again, zeroes every player's round statistics and restarts. True when the round restarted now.
bool count_down_restart(Sim& sim, float dt);

// A restart that starts the round afresh at once (when the last awaited human arrives): clear, zero the round
// statistics, restart.
void restart_fresh(Sim& sim);

}  // namespace sim
