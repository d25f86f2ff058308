// The soldier's weapon keys and the held weapon's answers: fire, alternate fire, reload and the item keys become
// events that the held weapon answers (a shot, a reload, a released charge, a hidden last round), and the answers
// play on the upper channel or fire. Raising a newly held item starts its raise animation.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sim/body.h"
#include "sim/firearms/weapon_state.h"
#include "sim/soldier.h"

namespace anim {

// Control inputs of the weapon keys (PlayerInput indices).
inline constexpr uint64_t INPUT_MENU_SELECT_1 = 14;  // c_PIMenuSelect1; c_PIMenuSelect9 is 22
inline constexpr uint64_t INPUT_MENU_SELECT_9 = 22;
inline constexpr uint64_t INPUT_RELOAD = 24;         // c_PIReload
inline constexpr uint32_t CODE_ITEM_FIRST = 10;      // the event code of c_PIMenuSelect1 ...
inline constexpr uint32_t CODE_ITEM_LAST = 17;       // ... to c_PIMenuSelect8: items 1 to 8
inline constexpr uint32_t CODE_PARACHUTE = 18;       // c_PIMenuSelect9
inline constexpr uint64_t MAX_KEY_EVENTS = 12;       // fire, alternate fire, reload and nine item keys

// The key events of this tick (none without control inputs), handed to fire_reload with the spawn flag. Clears
// the support requests first; fire with a medic's or engineer's pack that can still work asks for healing or a
// repair instead of firing.
void fire_reload_tick(sim::SoldierAnim& soldier, sim::BodyState& body, float gravity);

// Handles the events in order; `eject_when_empty` is handed to the held weapon with each key.
void fire_reload(sim::SoldierAnim& soldier, std::span<const firearms::WeaponEvent> events, sim::BodyState& body,
                 float gravity, bool eject_when_empty);

// Whether the held weapon would fire now: not held down, no reload, ejection or overheat running, not within its
// fire interval, and a round in the weapon (or no magazines at all).
bool may_fire(const firearms::WeaponState& weapon);

// Starts the raise animation of a newly held item: nothing when `name` is the item already raised; else the
// stance's "Ub_...RaiseWeapon" state followed by the name, when the machine has one.
void raise_weapon(sim::SoldierAnim& soldier, std::string_view name);

}  // namespace anim
