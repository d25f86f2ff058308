// Supply depots from their templates: the settings a depot template gives, a new depot record carried by its
// owner at a start phase, and the services (spawners, depots) a new object gets from its template tree. The depots'
// own steps are the weapons' (weapons/supply_ops.h).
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

}  // namespace supply
