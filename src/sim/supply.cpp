// Depot settings from templates and new depot records, as the object factory makes them.
#include "sim/supply.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"

namespace supply {
namespace {

// Turns a depot template's text settings into typed values, then into depot records whose
// ammunition and vehicle pools start at their caps. In read_depot a missing or unreadable value
// falls back to a default or 0, and only a wrong template kind yields none. depot_step combines
// that result with a place, an optional carrier and the phase that start_phase derives from a
// running number.
std::optional<std::string_view> first(const con::Template& tmpl, std::string_view property) {
  auto values = tmpl.get(property);
  if (!values || values->empty()) return std::nullopt;
  return base::trim_white_space(values->front());
}

// True unless the value is exactly "0"; `fallback` when the property has no value.
bool switch_value(const con::Template& tmpl, std::string_view property, bool fallback) {
  auto v = first(tmpl, property);
  return v ? *v != "0" : fallback;
}

// Value i of a setting, trimmed and read as a float; 0 when missing or not a number.
float number_at(std::span<const std::string> values, size_t i) {
  if (i >= values.size()) return 0.0f;
  return base::parse_f32(base::trim_white_space(values[i])).value_or(0.0f);
}

// A short or empty list is allowed, since number_at gives 0 for what is missing. The cap is cut
// toward zero, so 12.9 becomes 12 rounds and -1 stays the unlimited mark.
sim::AmmoSupply ammo_supply(std::span<const std::string> values) {
  return sim::AmmoSupply{.ammo_type = base::saturate_cast<int32_t>(number_at(values, 0)),
                         .pool_cap = std::trunc(number_at(values, 1)),
                         .rate = number_at(values, 2),
                         .regen = number_at(values, 3)};
}

// Reads values[0] unchecked, so the list must hold at least one value; read_depot filters out
// empty settings first.
sim::VehicleSupply vehicle_supply(std::span<const std::string> values) {
  return sim::VehicleSupply{.vehicle_name = std::string(base::trim_white_space(values[0])),
                            .pool_cap = std::trunc(number_at(values, 1)),
                            .repair = number_at(values, 2),
                            .regen = number_at(values, 3)};
}


}  // namespace

std::optional<DepotTemplate> read_depot(const con::Template& tmpl) {
  if (!base::ascii_iequals(tmpl.kind, "supplydepot")) return std::nullopt;
  sim::DepotSettings settings;
  settings.radius = 2.0f;
  if (auto v = first(tmpl, "radius")) settings.radius = base::parse_f32(*v).value_or(settings.radius);
  settings.works_on_soldiers = switch_value(tmpl, "workonsoldiers", true);
  settings.works_on_vehicles = switch_value(tmpl, "workonvehicles", false);
  DepotTemplate out;
  // Without "sethealth" the depot heals half a hit point a second from an unlimited pool; a setting gives 0 for
  // every value it lacks.
  settings.heal_strength = 0.5f;
  settings.heal_regen = 0.25f;
  if (auto values = tmpl.get("sethealth")) {
    auto at = [&](size_t i) -> float {
      if (i >= values->size()) return 0.0f;
      return base::parse_f32(base::trim_white_space((*values)[i])).value_or(0.0f);
    };
    // The first value sets both the starting pool and, through heal_cap, its ceiling: "100.7" and
    // "5" give pool 100, strength 5, regen 0 and cap 100.
    out.health_pool = base::saturate_cast<int32_t>(std::trunc(at(0)));
    settings.heal_strength = at(1);
    settings.heal_regen = at(2);
    settings.heal_cap = std::trunc(at(0));
  }
  if (auto v = first(tmpl, "team")) {
    if (auto t = base::parse_int<uint32_t>(*v)) out.team = static_cast<sim::Side>(*t);
  }
  settings.name = tmpl.name;
  for (std::span<const std::string> values : tmpl.get_all("addammotype")) {
    settings.ammo_types.push_back(ammo_supply(values));
  }
  for (std::span<const std::string> values : tmpl.get_all("addvehicletype")) {
    if (!values.empty()) settings.vehicle_types.push_back(vehicle_supply(values));
  }
  // Depots made from one DepotTemplate share this constant object through its pointer; another
  // read_depot call makes a separate one.
  out.settings = std::make_shared<const sim::DepotSettings>(settings);
  return out;
}

sim::SupplyDepot depot_step(const DepotTemplate& tmpl, std::optional<sim::Carrier> carrier, sim::Vec3 offset,
                            sim::Vec3 world_position, float phase) {
  sim::SupplyDepot depot{.carrier = carrier,
                         .offset = offset,
                         .world_position = world_position,
                         .team = tmpl.team,
                         .last_pulse = phase,
                         .rearms = !tmpl.settings->ammo_types.empty(),
                         .heal_pool = tmpl.health_pool,
                         .settings = tmpl.settings};
  // The three ammunition lists run parallel to the settings' ammo_types, so index i must mean the
  // same type in all of them.
  for (const sim::AmmoSupply& a : tmpl.settings->ammo_types) {
    depot.ammo_pools.push_back(a.pool_cap);
    depot.ammo_timers.push_back(0.0f);
    depot.ammo_allowance.push_back(0);
  }
  for (const sim::VehicleSupply& v : tmpl.settings->vehicle_types) depot.vehicle_pools.push_back(v.pool_cap);
  return depot;
}

float start_phase(uint64_t n) {
  uint64_t product = n * uint64_t{2654435761};  // wraps at 2^64
  // 2654435761 leaves remainder 1 when divided by 30, so until the product wraps this equals (n
  // mod 30) / 30: n = 1 and n = 31 both give 1/30, and the highest phase is 29/30.
  return static_cast<float>(product % 30) / 30.0f;
}

}  // namespace supply
