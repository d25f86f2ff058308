// The depots' own steps: the pulse that regrows their pools, the refill of a weapon and the answer to a row that
// asks for health, ammunition or repairs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "base/numbers.h"
#include "base/unicode.h"
#include "weapons/supply_ops.h"

namespace supply {
namespace {

// A pool regrown by `amount`, held at `cap` (the sum when the cap is not a number).
float regrow(float pool, float amount, float cap) {
  const float sum = pool + amount;
  return std::isnan(cap) ? sum : std::min(sum, cap);
}

}  // namespace

void depot_tick(sim::SupplyDepot& depot, float elapsed_s) {
  depot.refilled = false;
  const sim::DepotSettings& settings = *depot.settings;
  // The lists were sized from these settings when the depot was made; a depot built otherwise has none.
  const size_t ammo = std::min({settings.ammo_types.size(), depot.ammo_pools.size(), depot.ammo_timers.size(),
                                depot.ammo_allowance.size()});
  for (size_t j = 0; j < ammo; ++j) {
    const sim::AmmoSupply& a = settings.ammo_types[j];
    float& pool = depot.ammo_pools[j];
    if (pool != -1.0f) pool = regrow(pool, a.regen * elapsed_s, a.pool_cap);
    if (pool == 0.0f) continue;
    float& timer = depot.ammo_timers[j];
    timer -= elapsed_s;
    if (!(timer < 0)) continue;
    const int32_t n = base::round_even_saturate<int32_t>(-timer * a.rate);
    depot.ammo_allowance[j] = n;
    if (n > 0) {
      timer += static_cast<float>(n) / a.rate;
      depot.refilled = true;
    }
  }
  if (settings.works_on_soldiers && settings.heal_strength > 0) {
    if (depot.heal_pool != -1) {
      const int64_t grown =
          int64_t{depot.heal_pool} + base::round_even_saturate<int32_t>(settings.heal_regen * elapsed_s);
      depot.heal_pool = static_cast<int32_t>(std::clamp<int64_t>(grown, INT32_MIN, INT32_MAX));
      depot.heal_pool = std::min(depot.heal_pool, base::round_even_saturate<int32_t>(settings.heal_cap));
    }
    depot.heal_amount = settings.heal_strength * elapsed_s;
  }
  if (settings.works_on_vehicles) {
    const size_t n = std::min(settings.vehicle_types.size(), depot.vehicle_pools.size());
    for (size_t j = 0; j < n; ++j) {
      float& pool = depot.vehicle_pools[j];
      if (pool != -1.0f) pool = regrow(pool, settings.vehicle_types[j].regen * elapsed_s, settings.vehicle_types[j].pool_cap);
    }
  }
}

uint32_t refill_weapons(sim::SupplyDepot& depot, int32_t ammo_type, firearms::WeaponState& weapon) {
  const sim::DepotSettings& settings = *depot.settings;
  const size_t ammo = std::min({settings.ammo_types.size(), depot.ammo_pools.size(), depot.ammo_allowance.size()});
  uint32_t total = 0;
  for (size_t i = 0; i < ammo; ++i) {
    const int32_t d = depot.ammo_allowance[i];
    if (d == 0 || settings.ammo_types[i].ammo_type != ammo_type) continue;
    // A negative allowance (a negative rate) asks nothing of the weapon.
    const auto want = static_cast<uint32_t>(std::max(d, 0));
    float& pool = depot.ammo_pools[i];
    uint32_t given = 0;
    if (pool == -1.0f) {
      given = want - firearms::refill(weapon, want);
    } else if (pool <= static_cast<float>(d)) {
      const uint32_t k = base::round_even_saturate<uint32_t>(pool);
      const uint32_t leftover = firearms::refill(weapon, k);
      pool = static_cast<float>(leftover);
      given = k - leftover;
    } else {
      given = want - firearms::refill(weapon, want);
      pool -= static_cast<float>(given);
    }
    total += given;
  }
  return total;
}

std::optional<float> depot_query(sim::SupplyDepot& depot, std::string_view name, float hit_points,
                                 float full_hit_points) {
  const sim::DepotSettings& settings = *depot.settings;
  const size_t n = std::min(settings.vehicle_types.size(), depot.vehicle_pools.size());
  for (size_t j = 0; j < n; ++j) {
    const sim::VehicleSupply& v = settings.vehicle_types[j];
    if (!base::ascii_iequals(v.vehicle_name, name)) continue;
    float& pool = depot.vehicle_pools[j];
    if (pool == -1.0f) return v.repair;
    const float r = std::min(pool, v.repair);
    pool -= std::min(r, full_hit_points - hit_points);
    return r;
  }
  return std::nullopt;
}

}  // namespace supply
