// Depot settings from templates and new depot records.
#include "sim/supply.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
  // Without "sethealth" the depot heals half a hit point a second from an unlimited pool; a setting gives 0 for
  // every value it lacks.
  settings.heal_strength = 0.5f;
  settings.heal_regen = 0.25f;
  if (auto values = tmpl.get("sethealth")) {
    auto at = [&](size_t i) -> float {
      if (i >= values->size()) return 0.0f;
      return base::parse_f32(base::trim_white_space((*values)[i])).value_or(0.0f);
    };
    out.health_pool = base::saturate_cast<int32_t>(std::trunc(at(0)));
    settings.heal_strength = at(1);
    settings.heal_regen = at(2);
    settings.heal_cap = std::trunc(at(0));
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

void depot_tick(sim::SupplyDepot& depot, float elapsed_s) {
  depot.refilled = false;
  const sim::DepotSettings& settings = *depot.settings;
  if (!settings.works_on_soldiers || !(settings.heal_strength > 0)) return;
  if (depot.heal_pool != -1) {
    const int64_t grown =
        int64_t{depot.heal_pool} + base::round_even_saturate<int32_t>(settings.heal_regen * elapsed_s);
    depot.heal_pool = static_cast<int32_t>(std::clamp<int64_t>(grown, INT32_MIN, INT32_MAX));
    depot.heal_pool = std::min(depot.heal_pool, base::round_even_saturate<int32_t>(settings.heal_cap));
  }
  depot.heal_amount = settings.heal_strength * elapsed_s;
}

float start_phase(uint64_t n) {
  uint64_t product = n * uint64_t{2654435761};  // wraps at 2^64
  return static_cast<float>(product % 30) / 30.0f;
}

}  // namespace supply
