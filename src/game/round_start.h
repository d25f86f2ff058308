// The start of a round: the mode states (conquest always, capture the flag or objectives by the game mode), the
// mode's score settings, the starting tickets, the level's vehicles and turrets, the object spawners with what
// they spawn at the start, and the spawn points that objects carry. Also the spawning from one spawner, the change
// of side of the spawners bound to a control point, and the refresh of carried spawn points, which the tick calls
// every tick.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim.h"

namespace sim {

// Objects that carry spawners of themselves nest without end; spawning from the spawners an object brings goes
// this many levels deep at most, the depth at which template trees stop.
inline constexpr uint32_t MAX_NESTED_SPAWN_DEPTH = 16;

// The control-object rows created, in creation order.
std::vector<ObjectRow> start_round(Sim& sim);

// Spawns from spawner state `index` when it is active, its timer is -1 and it has a template; then from the
// spawner states the new object brought, `depth` + 1 levels down, while the depth stays within the limit.
void spawn_from_spawner(Sim& sim, size_t index, std::vector<ObjectRow>& created, uint32_t depth = 0);

// Each change, in order, to every spawner state bound to its control point, in list order: the side, that side's
// template and the active flag; a timer that is not -1 restarts at the respawn delay.
void apply_spawner_teams(Sim& sim, const std::vector<SpawnerSwitch>& changes);
void apply_spawner_team(SpawnerState& state, const SpawnerSwitch& change);

// Drops spawn points whose carrier is gone, seated or without hit points, moves the others with their carriers,
// and adds the spawn points of objects seen for the first time.
void update_spawn_points(Sim& sim);

// start tickets: base × (player count × ratio × 0.0625) in 32-bit floats, rounded with halves to even, saturated
// to the signed 32-bit range, not-a-number giving 0.
int32_t start_tickets(uint32_t base, uint32_t player_count, float ratio);

}  // namespace sim
