// A vehicle's firearm item as a weapon state: the firearms part of a vehicle names its firearm template, which is
// read, shared and armed afresh. Other parts, and names that are no firearm, arm nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/craft.h"
#include "sim/firearms/weapon_state.h"
#include "sim/level.h"

namespace create {

struct ItemWeapon {
  uint64_t item = 0;                // the part's index among the vehicle's parts
  firearms::WeaponState weapon;
};

std::optional<ItemWeapon> item_weapon(const sim::Level& level, uint64_t item, const sim::CraftPart& part);

}  // namespace create
