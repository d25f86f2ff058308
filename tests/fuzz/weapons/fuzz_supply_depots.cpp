// Runs arbitrary bytes as an object script and reads every template it makes as a supply depot; each depot is
// made, pulsed over a range of periods, asked for rounds into a weapon and for repairs of every vehicle it names.
// None may crash or hang, the depot's lists stay the length of its template's, a weapon never takes more rounds
// than it holds, and a repair answer is finite whenever the template's numbers are.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz/sim/one_script.h"
#include "sim/firearms/firearm_template.h"
#include "sim/firearms/weapon_state.h"
#include "sim/supply.h"
#include "weapons/supply_ops.h"

namespace {

constexpr std::string_view PATH = "objects/fuzz/depots.con";
// Periods a depot may see: the usual half second and more, a stalled clock, a long pause and a backwards step.
constexpr float PERIODS_S[] = {0.5333f, 0.5f, 0.0f, 3600.0f, -1.0f, 1e30f};

[[noreturn]] void fail(const char* what) { sim_fuzz::fail("fuzz_supply_depots", what); }

bool finite_template(const sim::VehicleSupply& v) {
  return std::isfinite(v.pool_cap) && std::isfinite(v.repair) && std::isfinite(v.regen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > sim_fuzz::MAX_SCRIPT_BYTES) return 0;
  const con::TemplateRegistry registry = sim_fuzz::run_script(PATH, data, size);
  auto rifle = std::make_shared<firearms::FirearmTemplate>();
  rifle->mag_size = 30;
  rifle->mag_count = 4;
  const std::shared_ptr<const firearms::FirearmTemplate> shared = rifle;
  for (const auto& [key, tmpl] : registry.templates) {
    if (key.ns != "objecttemplate") continue;
    const auto depot_template = supply::read_depot(tmpl);
    if (!depot_template) continue;
    const sim::DepotSettings& settings = *depot_template->settings;
    sim::SupplyDepot depot = supply::depot_step(*depot_template, std::nullopt, {}, {}, supply::start_phase(size));
    for (const float period : PERIODS_S) {
      supply::depot_tick(depot, period);
      if (depot.ammo_pools.size() != settings.ammo_types.size() || depot.ammo_timers.size() != settings.ammo_types.size() ||
          depot.ammo_allowance.size() != settings.ammo_types.size() ||
          depot.vehicle_pools.size() != settings.vehicle_types.size()) {
        fail("lists not the length of the template's");
      }
      for (const sim::AmmoSupply& a : settings.ammo_types) {
        firearms::WeaponState weapon = firearms::new_weapon(shared);
        std::fill(weapon.magazines.begin() + 1, weapon.magazines.end(), 0);
        const uint32_t given = supply::refill_weapons(depot, a.ammo_type, weapon);
        if (given > 3u * 30u) fail("more rounds given than the weapon's spare magazines hold");
        if (firearms::total_rounds(weapon) > 4 * 30) fail("a weapon holds more than its magazines");
      }
      // A name may be listed twice; the first entry of that name answers.
      bool all_finite = std::isfinite(period) && std::fabs(period) < 1e6f;
      for (const sim::VehicleSupply& v : settings.vehicle_types) all_finite = all_finite && finite_template(v);
      for (const sim::VehicleSupply& v : settings.vehicle_types) {
        const auto repair = supply::depot_query(depot, v.vehicle_name, 10, 100);
        if (!repair) fail("a listed vehicle is not repaired");
        if (all_finite && std::fabs(v.regen) < 1e30f && std::fabs(v.pool_cap) < 1e30f && !std::isfinite(*repair)) {
          fail("a repair of finite numbers is not finite");
        }
      }
    }
  }
  return 0;
}
