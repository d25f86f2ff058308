// A player as the bots see him before their own side and sight are applied: his soldier's (or his vehicle's)
// place, his kit and health. The bot phase fills the Sim's player table with these once per tick, while the Sim
// stands still for the bots, so that each bot's list of players is copied from it rather than probed afresh.
#pragma once

#include <optional>
#include <vector>

#include "sim/sim.h"

namespace sim {

// The player at `row`, when his soldier is in the game; `friendly` and `vehicle_known` are left false and `health`
// is given for everyone (a bot keeps it for its mates only).
std::optional<PlayerView> probe_player(const Sim& sim, PlayerRow row);

// The active players in row order, each as probe_player gives him; the list keeps its room.
void fill_player_table(const Sim& sim, std::vector<PlayerView>& table);

}  // namespace sim
