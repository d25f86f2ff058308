// The depots' own steps: the pulse that regrows their pools, the hand-outs to weapons and vehicles, and the
// supply phase of the tick that runs them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/firearms/weapon_state.h"
#include "sim/supply.h"

namespace sim {
struct Sim;
}

namespace supply {

// The depot's own step at a pulse, `elapsed_s` after the previous one: every pool regains what it regrows in that
// time, up to its cap; each ammunition entry that is not dry sets this pulse's allowance from the time owed to its
// rate (the rounding remainder stays owed); each soldier in reach may be given the heal rate's worth of that time.
void depot_tick(sim::SupplyDepot& depot, float elapsed_s);

// Rounds of `ammo_type` put into `weapon` from every entry of that type with an allowance, charged to the
// entries' pools; the total given.
uint32_t refill_weapons(sim::SupplyDepot& depot, int32_t ammo_type, firearms::WeaponState& weapon);

// The repair the depot gives a vehicle of template `name` now, charging its pool with what the vehicle can take;
// none when the depot does not repair that vehicle.
std::optional<float> depot_query(sim::SupplyDepot& depot, std::string_view name, float hit_points,
                                 float full_hit_points);

// The supply phase of the tick: the level's fixed depots on the first call, then every depot follows its carrier
// and, twice a second while the round runs, pulses and serves its side in reach. Nobody destroyed is served or
// charged: a corpse or a wreck takes nothing from a pool.
void step(sim::Sim& sim);

}  // namespace supply
