// Supply depots from their templates: the settings a depot template gives, and a new depot record carried by its
// owner at a start phase. The depot's pulses belong to the tick.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "con-game/templates.h"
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

// The depot's own step at a pulse, `elapsed_s` after the previous one: the heal pool regains what it regrows in
// that time, up to its cap, and each soldier in reach may be given the heal rate's worth of that time. The
// rounds of the ammunition pools wait for the weapon states.
void depot_tick(sim::SupplyDepot& depot, float elapsed_s);

// The start phase of the n-th depot of a simulation: ((n × 2654435761) mod 30) / 30, the product wrapping at 2^64.
float start_phase(uint64_t n);

}  // namespace supply

namespace sim {
struct Sim;
}

namespace supply {

// Gives a freshly made object the services its template tree carries: each nested ObjectSpawner becomes a
// spawner state placed in the object's frame and appended to the Sim's spawner list; a placed object also gets a
// fixed depot for each nested SupplyDepot (a control object got its depots when it was spawned).
void build_depot(sim::Sim& sim, std::string_view name, sim::ObjectRow owner, sim::Vec3 position,
                 const sim::Mat3& rotation);
void build_depot(sim::Sim& sim, std::string_view name, sim::PlacedRow owner, sim::Vec3 position,
                 const sim::Mat3& rotation);

}  // namespace supply
