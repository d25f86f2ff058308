// A soldier's weapons: the kit given at the spawn or picked up becomes weapon states in kit order, the active
// weapon switches by item index, the first usable weapon is picked, and a dropped kit takes the weapons back in
// the order they were given, whatever switching did to the carrying order.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "sim/firearms/weapon_state.h"
#include "sim/sim.h"

namespace soldier {

inline constexpr int32_t DETONATOR_ITEM = 11;  // what an empty explosive pack hands over to

// Arms the soldier with new weapons from `templates`, holding the one named `wanted` (ASCII case ignored), else
// the first. False when the row is no soldier or the list is empty.
bool update(sim::Sim& sim, sim::ObjectRow soldier, std::vector<firearms::FirearmTemplate> templates,
            std::optional<std::string_view> wanted);
// Arms the soldier with weapon states taken from a kit, holding the first; then picks the first usable one.
void enter_kit(sim::Sim& sim, sim::ObjectRow soldier, std::vector<firearms::WeaponState> weapons);
// Copies of all the soldier's weapons in kit order.
std::vector<firearms::WeaponState> order_items(const sim::Sim& sim, sim::ObjectRow soldier);
// The soldier's weapons in kit order; he holds nothing afterwards.
std::vector<firearms::WeaponState> take_weapons(sim::Sim& sim, sim::ObjectRow soldier);
void switch_weapon(sim::Sim& sim, sim::ObjectRow soldier, int32_t item);
void select_usable(sim::Sim& sim, sim::ObjectRow soldier);
// The same on the soldier's own block, as his animation control calls them inside the soldier step.
void switch_weapon(sim::SoldierAnim& soldier, int32_t item);
void select_usable(sim::SoldierAnim& soldier);

// The rounds rule of selection: unlimited magazines, or a magazine that is endless or rounds left anywhere.
bool usable(const firearms::WeaponState& weapon);

// The firearm templates a kit template carries, in the order of its addTemplate lines; children that are no
// firearm are left out.
std::vector<firearms::FirearmTemplate> kit_firearms(const sim::Level& level, std::string_view kit);

}  // namespace soldier
