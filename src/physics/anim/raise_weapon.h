// Raising a newly held item: the upper channel plays the stance's raise state for that item, when the soldier's
// animation machine has one, and the skeleton takes its first pose at once.
#pragma once

#include <string_view>

#include "sim/soldier.h"

namespace anim {

// Nothing when `name` is the item already raised; else the lying, crouching or standing "Ub_...RaiseWeapon" state
// followed by the name, when the machine has it.
void raise_weapon(sim::SoldierAnim& soldier, std::string_view name);

}  // namespace anim
