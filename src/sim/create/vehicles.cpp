// Building a vehicle object. Every missing piece (mesh, armour, weapons, submarine data) leaves its field empty or
// at its default; only a missing object template gives no object.
#include "sim/create/vehicles.h"

#include "base/white_space.h"
#include "sim/create/armor_reader.h"
#include "sim/create/bodies.h"
#include "sim/create/item_weapon.h"
#include "sim/create/seat_templates.h"
#include "sim/create/sonar_template.h"
#include "sim/create/template_radius.h"
#include "sim/create/obstacle_templates.h"
#include "sim/create/soldiers.h"
#include "sim/create/template_readers.h"
#include "sim/firearms/firearm_template.h"
#include "world/values.h"

namespace create {
namespace {

constexpr size_t SHOT_REQUEST_ROOM = 16;  // shot requests a vehicle's list has room for per gun, from its making

// Seven numbers of "submarinedata" in their order; values that are no number are skipped before counting.
std::optional<sim::SubmarineData> read_submarine(const con::Template& tmpl) {
  auto values = tmpl.get("submarinedata");
  if (!values) return std::nullopt;
  std::vector<float> n = float_list(*values);
  if (n.size() < 7) return std::nullopt;
  return sim::SubmarineData{.air_use = n[0],
                            .air_refill = n[1],
                            .suffocation_damage = n[2],
                            .fourth_value = n[3],
                            .refill_depth = n[4],
                            .crush_depth = n[5],
                            .crush_damage = n[6],
                            .air = 1.0f};
}

}  // namespace

std::optional<sim::ControlObject> build_control_object(const sim::Level& level, std::string_view name) {
  if (is_soldier_template(level, name)) return build_soldier(level, name);
  auto vehicle = craft_from_template(level, name);
  if (!vehicle) return std::nullopt;

  sim::ControlObject out;
  out.template_name = std::string(name);
  out.mover.name = std::string(name);
  out.mover.body = vehicle->body;
  out.mover.craft = std::move(vehicle->craft);

  // A firearms part names its firearm template; a part whose template does not exist, or is no firearm, mounts
  // nothing.
  for (uint64_t i = 0; i < out.mover.craft.parts.size(); ++i) {
    if (auto item = item_weapon(level, i, out.mover.craft.parts[i])) {
      out.mounted_weapons.push_back(sim::MountedWeapon{.part = item->item, .weapon = std::move(item->weapon)});
    }
  }
  // The shots its guns make in one step have their room from the start: a gun first fired late in the round, a
  // bomber's first release say, takes no allocation.
  out.object_requests.reserve(SHOT_REQUEST_ROOM * out.mounted_weapons.size());

  out.mover.parts = physics_parts(level, name);
  out.mover.radius = object_radius(level, name);

  const con::Template* tmpl = level.registry.find("objecttemplate", name);
  // Objects without mobile physics are never settled by the tick.
  out.mover.fixed = !world::read_flag(tmpl->get("hasmobilephysics"));
  if (auto armor = read_armor(*tmpl)) {
    out.armour = new_armour(*armor);
  } else {
    out.killer.kind = sim::KillerKind::NoDamage;
  }
  out.submarine = read_submarine(*tmpl);
  out.dont_clear_team_on_exit = world::read_flag(tmpl->get("dontclearteamonexit"));
  out.destroy_on_exit = world::read_flag(tmpl->get("destroyonexit"));
  out.sonar = find_sonar(vehicle->record, Transform{});
  VehicleSeats seats = init_vehicle_seats(vehicle_seats(vehicle->record));
  out.seats = std::move(seats.seats);
  out.occupants = std::move(seats.occupants);
  return out;
}

}  // namespace create
