// Supply depots from their templates: the settings a depot template gives, a new depot record carried by its
// owner at a start phase, the depot's own pulse (pools, allowances, heal amount), its hand-outs, and the supply
// phase of the tick that runs them.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "con-game/templates.h"
#include "sim/firearms/weapon_state.h"
#include "sim/supply_depot.h"

namespace supply {

// The settings of a template of kind SupplyDepot (ASCII case ignored); none for any other kind.
struct DepotTemplate {
  std::shared_ptr<const sim::DepotSettings> settings;
  sim::Side team = sim::Side::None;  // "team": 0 serves both sides
  int32_t health_pool = -1;          // "sethealth" first value; -1 is unlimited
};
std::optional<DepotTemplate> read_depot(const con::Template& tmpl);

// A depot of `tmpl` carried by `carrier` at `offset` in its frame, standing at `world_position`, whose last pulse
// is the start phase.
sim::SupplyDepot depot_step(const DepotTemplate& tmpl, std::optional<sim::Carrier> carrier, sim::Vec3 offset,
                            sim::Vec3 world_position, float phase);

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

// The start phase of the n-th depot of a simulation: ((n × 2654435761) mod 30) / 30, the product wrapping at 2^64.
float start_phase(uint64_t n);

}  // namespace supply

namespace sim {
struct Sim;
struct SpawnerState;
}

namespace supply {

// Gives a freshly made object the services its template tree carries: each nested ObjectSpawner becomes a
// spawner state placed in the object's frame and appended to the Sim's spawner list; a placed object also gets a
// fixed depot for each nested SupplyDepot (a control object got its depots when it was spawned).
void build_depot(sim::Sim& sim, std::string_view name, sim::ObjectRow owner, sim::Vec3 position,
                 const sim::Mat3& rotation);
void build_depot(sim::Sim& sim, std::string_view name, sim::PlacedRow owner, sim::Vec3 position,
                 const sim::Mat3& rotation);
// Places a carried spawner in its owner's frame: its rotation is its own turned by the owner's, its position its
// own moved into the owner's frame, and its spawn position that plus the spawn offset, which is not turned.
void place_spawner(sim::SpawnerState& spawner, sim::Vec3 owner_position, const sim::Mat3& owner_rotation);

// A projectile's spawners, and its depots carried by it while it flies.
void build_depot(sim::Sim& sim, std::string_view name, sim::ProjectileRow owner, sim::Vec3 position,
                 const sim::Mat3& rotation);

// The supply phase of the tick: the level's fixed depots on the first call, then every depot follows its carrier
// and, twice a second while the round runs, pulses and serves its side in reach. Nobody destroyed is served or
// charged: a corpse or a wreck takes nothing from a pool.
void step(sim::Sim& sim);

}  // namespace supply
