// Row choice and spawning of control objects. The scan for a reusable row walks the table in row order, so the
// same history always reuses the same row.
#include "sim/spawn.h"

#include <algorithm>
#include <variant>

#include "base/list_room.h"
#include "sim/create/vehicles.h"
#include "sim/frames.h"
#include "sim/level.h"
#include "sim/supply.h"
#include "world/template_tree.h"

namespace sim {
namespace {

void mark(std::vector<bool>& refs, std::optional<ObjectRow> row) {
  if (row && row->value < refs.size()) refs[static_cast<size_t>(row->value)] = true;
}

void mark_ref(std::vector<bool>& refs, const std::optional<ObjectRef>& ref) {
  if (ref && std::holds_alternative<ObjectRow>(*ref)) mark(refs, std::optional(std::get<ObjectRow>(*ref)));
}

// Every link of every row that names `row` is cleared.
void clear_links(Sim& sim, ObjectRow row) {
  for (ControlObject& o : sim.control_objects) {
    if (o.in_vehicle == row) o.in_vehicle.reset();
    if (o.switch_on_exit && o.switch_on_exit->vehicle == row) o.switch_on_exit.reset();
    if (o.wanted_seat && o.wanted_seat->vehicle == row) o.wanted_seat.reset();
    if (o.left_vehicle == row) o.left_vehicle.reset();
  }
}

std::optional<ObjectRow> reusable_row(const Sim& sim) {
  std::optional<std::vector<bool>> refs;
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (!o.removed || !o.removed_since || sim.time - *o.removed_since < ROW_REUSE_AFTER_S) continue;
    if (!refs) refs = references(sim);  // once, when the first row passes the time test
    if (!(*refs)[static_cast<size_t>(r)]) return ObjectRow(r);
  }
  return std::nullopt;
}

void add_nested_depots(Sim& sim, ObjectRow row) {
  const ControlObject& object = sim.control_objects[row];
  const std::string name = object.template_name;
  const Vec3 position = object.mover.body.position;
  const Mat3 rotation = object.mover.body.orientation;
  for (const auto& nested : world::nested_templates(sim.level.registry, name, "supplydepot").templates) {
    const con::Template* tmpl = sim.level.registry.find("objecttemplate", nested.name);
    if (!tmpl) continue;
    auto depot = supply::read_depot(*tmpl);
    if (!depot) continue;
    const Vec3 offset{static_cast<float>(nested.transform[12]), static_cast<float>(nested.transform[13]),
                      static_cast<float>(nested.transform[14])};
    sim.supply_depots.push_back(supply::depot_step(*depot, Carrier{row}, offset,
                                                   position + multiply(rotation, offset),
                                                   supply::start_phase(sim.supply_depots.size())));
  }
}

// The tick's kept lists that gather what every object asks in one step take their room as objects are made, for
// all of them at once: a step in which every soldier fills his shot list, in which the vehicle with the most
// seats is destroyed full, or in which a blast hits everything, then allocates nothing, however late in the round
// it comes.
constexpr size_t CHARGE_RING_ROOM = 16;  // charges a kept ring list has room for

void give_step_room(Sim& sim, const ControlObject& made) {
  if (made.soldier_anim) {
    size_t shots = 0;
    for (const ControlObject& o : sim.control_objects) {
      if (o.soldier_anim) shots += o.soldier_anim->projectile_requests.capacity();
    }
    base::ensure_room(sim.shot_requests, shots);
    // Each soldier may keep a ring of mines and one of explosive packs: the records and their charge lists have
    // room before the first charge is placed.
    size_t soldiers = 0;
    for (const ControlObject& o : sim.control_objects) soldiers += o.soldier_anim ? 1 : 0;
    base::ensure_room(sim.explosives, 2 * soldiers);
    base::ensure_room(sim.spare_charge_rings, 2 * soldiers);
    while (sim.spare_charge_rings.size() + sim.explosives.size() < 2 * soldiers) {
      sim.spare_charge_rings.emplace_back().reserve(CHARGE_RING_ROOM);
    }
  }
  if (!made.mounted_weapons.empty()) {
    size_t requests = 0;
    for (const ControlObject& o : sim.control_objects) requests += o.object_requests.capacity();
    base::ensure_room(sim.object_requests, requests);
  }
  base::ensure_room(sim.riders_scratch, made.occupants.size());
  // A segment's hits on one object: a soldier's bone, or one a part.
  base::ensure_room(sim.projectile_object_hits, std::max<size_t>(1, made.mover.parts.size()));
  // A blast queues a damage for each object it hits: room for one blast that hits every object, in both the list
  // being filled and the one the tick takes.
  base::ensure_room(sim.queued_damage, sim.control_objects.size());
  base::ensure_room(sim.queued_damage_taken, sim.control_objects.size());
}

}  // namespace

std::vector<bool> references(const Sim& sim) {
  std::vector<bool> refs(sim.control_objects.size(), false);
  for (const Player& p : sim.players) mark(refs, p.soldier);
  for (const ControlObject& o : sim.control_objects) {
    if (o.removed) continue;
    for (const auto& occupant : o.occupants) mark(refs, occupant);
    mark(refs, o.driver);
    mark(refs, o.in_vehicle);
    if (o.switch_on_exit) mark(refs, std::optional(o.switch_on_exit->vehicle));
    mark(refs, o.left_vehicle);
    if (o.wanted_seat) mark(refs, std::optional(o.wanted_seat->vehicle));
  }
  for (const SpawnerState& s : sim.spawners) {
    for (const auto& spawned : s.spawned) mark_ref(refs, spawned);
    mark_ref(refs, s.last_spawned);
  }
  for (const Projectile& p : sim.projectiles) {
    if (p.state == ProjectileState::Flying) mark(refs, p.owner);
  }
  for (const PlacedObject& p : sim.placed_objects) {
    if (!p.gone) mark(refs, p.carrier);
  }
  for (const PlacedCharge& c : sim.explosives) mark(refs, std::optional(c.owner));
  return refs;
}

std::optional<ObjectRow> spawn_control_object(Sim& sim, std::string_view name, Vec3 position, Vec3 angles_deg) {
  auto object = create::build_control_object(sim.level, name);
  if (!object) return std::nullopt;
  object->mover.body.position = position;
  object->mover.body.orientation = angles_rotation(angles_deg);

  ObjectRow row;
  if (auto reuse = reusable_row(sim)) {
    row = *reuse;
    std::erase_if(sim.supply_depots, [&](const SupplyDepot& d) {
      return !d.gone && d.carrier && std::holds_alternative<ObjectRow>(*d.carrier) &&
             std::get<ObjectRow>(*d.carrier) == row;
    });
    clear_links(sim, row);
    // The new object may carry spawn points of its own: the row must be searched again.
    if (sim.conquest) sim.conquest->vehicle_spawn_rows.erase(row);
    object->generation = static_cast<uint8_t>(sim.control_objects[row].generation + 1);
    sim.control_objects[row] = std::move(*object);
  } else {
    row = sim.control_objects.push_back(std::move(*object));
  }

  ControlObject& placed = sim.control_objects[row];
  placed.own_row = row;
  sim.object_counter += 1;
  placed.serial = sim.object_counter;
  add_nested_depots(sim, row);
  give_step_room(sim, sim.control_objects[row]);
  return row;
}

}  // namespace sim
