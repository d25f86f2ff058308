// The spawners and depots that a created object's template tree carries. Spawners are placed in the owner's
// frame: their rotation is the nested placement turned by the owner, their spawn position the placed position
// plus the spawn offset, which is not turned. Spawners made while the game runs count against the level's spawner
// cap, so a template that carries a spawner of itself cannot multiply without end.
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

void add_spawners(sim::Sim& sim, std::string_view name, sim::SpawnerOwner owner, sim::Vec3 position,
                  const sim::Mat3& rotation) {
  for (const world::NestedSpawner& nested : world::nested_spawners(sim.level.registry, name).spawners) {
    if (sim.spawners.size() >= world::MAX_LEVEL_SPAWNERS) {
      sim.spawners_cut += 1;
      continue;
    }
    sim::SpawnerState s = spawner::from_definition(nested.spawner);
    s.owner = owner;
    s.local_position = position_of(nested.transform);
    s.local_rotation = rotation_of(nested.transform);
    place_spawner(s, position, rotation);
    sim.spawners.push_back(std::move(s));
  }
}

// The depots of `name`'s tree, each made by `make` from its template and its place relative to the owner.
template <class Make>
void add_depots(sim::Sim& sim, std::string_view name, Make make) {
  for (const world::NestedTemplate& nested : world::nested_templates(sim.level.registry, name, "supplydepot").templates) {
    const con::Template* tmpl = sim.level.registry.find("objecttemplate", nested.name);
    if (!tmpl) continue;
    const auto depot = read_depot(*tmpl);
    if (!depot) continue;
    sim.supply_depots.push_back(make(*depot, position_of(nested.transform)));
  }
}

}  // namespace

void place_spawner(sim::SpawnerState& s, sim::Vec3 owner_position, const sim::Mat3& owner_rotation) {
  s.explicit_rotation = sim::multiply(owner_rotation, s.local_rotation);
  s.spawner_position = owner_position + sim::multiply(owner_rotation, s.local_position);
  s.position = s.spawner_position + s.spawn_offset;
}

void build_depot(sim::Sim& sim, std::string_view name, sim::ObjectRow owner, sim::Vec3 position,
                 const sim::Mat3& rotation) {
  // A control object's depots were made with the object itself (they ride on its row).
  add_spawners(sim, name, {.kind = sim::SpawnerOwnerKind::Object, .row = owner.value}, position, rotation);
}

void build_depot(sim::Sim& sim, std::string_view name, sim::PlacedRow owner, sim::Vec3 position,
                 const sim::Mat3& rotation) {
  add_spawners(sim, name, {.kind = sim::SpawnerOwnerKind::Placed, .row = owner.value}, position, rotation);
  add_depots(sim, name, [&](const DepotTemplate& depot, sim::Vec3 local) {
    const sim::Vec3 at = position + sim::multiply(rotation, local);
    sim::SupplyDepot made = depot_step(depot, std::nullopt, {}, at, start_phase(sim.supply_depots.size()));
    made.placed_by = owner;
    return made;
  });
}

void build_depot(sim::Sim& sim, std::string_view name, sim::ProjectileRow owner, sim::Vec3 position,
                 const sim::Mat3& rotation) {
  add_spawners(sim, name, {.kind = sim::SpawnerOwnerKind::Projectile, .row = owner.value}, position, rotation);
  add_depots(sim, name, [&](const DepotTemplate& depot, sim::Vec3 local) {
    const sim::Vec3 at = position + sim::multiply(rotation, local);
    return depot_step(depot, sim::Carrier{owner}, local, at, start_phase(sim.supply_depots.size()));
  });
}

}  // namespace supply
