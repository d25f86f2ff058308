// The side forgets a player whose row was vacated (a bot that gave way, a human who left) or went over to the
// other side: his squad places, orders, kit, claims, calls, pilot and bomb entries. Rows of bots that gave way are
// taken over by new bots, so without this the side's squad lists would keep players who are no longer its own.
// Runs with the side's lock held.
#pragma once

#include <cstdint>

#include "bots/team/team.h"
#include "sim/bot_view.h"

namespace team {

// Whether the player's row is still the side's own: present, not vacated and of the view's side.
bool still_ours(const sim::BotView& view, uint64_t player);

// Drops the player from every record of the side that names him. A squad he led goes to its first member, and a
// squad left empty goes.
void forget_player(bots::Team& team, uint64_t player);

// Forgets every player the side's squads, orders and kits name who is no longer its own (see still_ours).
void forget_vacated(bots::Team& team, const sim::BotView& view);

}  // namespace team
