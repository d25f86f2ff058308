// Depot settings from templates and new depot records.
#include "sim/supply.h"

#include <cmath>

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"

namespace supply {
namespace {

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

}  // namespace

std::optional<DepotTemplate> read_depot(const con::Template& tmpl) {
  if (!base::ascii_iequals(tmpl.kind, "supplydepot")) return std::nullopt;
  sim::DepotSettings settings;
  settings.radius = 2.0f;
  if (auto v = first(tmpl, "radius")) settings.radius = base::parse_f32(*v).value_or(settings.radius);
  settings.works_on_soldiers = switch_value(tmpl, "workonsoldiers", true);
  settings.works_on_vehicles = switch_value(tmpl, "workonvehicles", false);
  DepotTemplate out;
  settings.heal_strength = 0.5f;
  if (auto values = tmpl.get("sethealth")) {
    auto at = [&](size_t i) -> float {
      if (i >= values->size()) return 0.0f;
      return base::parse_f32(base::trim_white_space((*values)[i])).value_or(0.0f);
    };
    out.health_pool = base::saturate_cast<int32_t>(std::trunc(at(0)));
    settings.heal_strength = at(1);
  }
  if (auto v = first(tmpl, "team")) {
    if (auto t = base::parse_int<uint32_t>(*v)) out.team = static_cast<sim::Side>(*t);
  }
  out.settings = std::make_shared<const sim::DepotSettings>(settings);
  return out;
}

sim::SupplyDepot depot_step(const DepotTemplate& tmpl, std::optional<sim::Carrier> carrier, sim::Vec3 offset,
                            sim::Vec3 world_position, float phase) {
  return sim::SupplyDepot{.carrier = carrier,
                          .offset = offset,
                          .world_position = world_position,
                          .team = tmpl.team,
                          .last_pulse = phase,
                          .heal_pool = tmpl.health_pool,
                          .settings = tmpl.settings};
}

float start_phase(uint64_t n) {
  uint64_t product = n * uint64_t{2654435761};  // wraps at 2^64
  return static_cast<float>(product % 30) / 30.0f;
}

}  // namespace supply
