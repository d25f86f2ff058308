// The spawners and depots that a created object's template tree carries. Spawners are placed in the owner's
// frame: their rotation is the nested placement turned by the owner, their spawn position the placed position
// plus the spawn offset, which is not turned.
#include <string>

#include "sim/frames.h"
#include "sim/level.h"
#include "sim/modes/spawner_definition.h"
#include "sim/sim.h"
#include "sim/supply.h"
#include "world/spawners.h"
#include "world/template_tree.h"

namespace supply {
namespace {

sim::Mat3 rotation_of(const world::Transform& t) {
  return {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2]),
          static_cast<float>(t[4]), static_cast<float>(t[5]), static_cast<float>(t[6]),
          static_cast<float>(t[8]), static_cast<float>(t[9]), static_cast<float>(t[10])};
}

sim::Vec3 position_of(const world::Transform& t) {
  return {static_cast<float>(t[12]), static_cast<float>(t[13]), static_cast<float>(t[14])};
}

void add_spawners(sim::Sim& sim, std::string_view name, sim::Vec3 position, const sim::Mat3& rotation) {
  for (const world::NestedSpawner& nested : world::nested_spawners(sim.level.registry, name).spawners) {
    sim::SpawnerState s = spawner::from_definition(nested.spawner);
    s.explicit_rotation = sim::multiply(rotation, rotation_of(nested.transform));
    s.spawner_position = position + sim::multiply(rotation, position_of(nested.transform));
    s.position = s.spawner_position + s.spawn_offset;
    sim.spawners.push_back(std::move(s));
  }
}

}  // namespace

void build_depot(sim::Sim& sim, std::string_view name, sim::ObjectRow, sim::Vec3 position, const sim::Mat3& rotation) {
  add_spawners(sim, name, position, rotation);
}

void build_depot(sim::Sim& sim, std::string_view name, sim::PlacedRow owner, sim::Vec3 position, const sim::Mat3& rotation) {
  add_spawners(sim, name, position, rotation);
  for (const world::NestedTemplate& nested : world::nested_templates(sim.level.registry, name, "supplydepot").templates) {
    const con::Template* tmpl = sim.level.registry.find("objecttemplate", nested.name);
    if (!tmpl) continue;
    const auto depot = read_depot(*tmpl);
    if (!depot) continue;
    const sim::Vec3 at = position + sim::multiply(rotation, position_of(nested.transform));
    sim::SupplyDepot made = depot_step(*depot, std::nullopt, {}, at, start_phase(sim.supply_depots.size()));
    made.placed_by = owner;
    sim.supply_depots.push_back(std::move(made));
  }
}

}  // namespace supply
