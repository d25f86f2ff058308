// The soldier's weapon keys: fire, alternate fire, reload and the item keys become weapon events that the held
// weapon answers; the answers fire shots, play the fire and reload animations and change the held item.
#pragma once

#include <span>

#include "sim/body.h"
#include "sim/firearms/weapon_state.h"
#include "sim/soldier.h"

namespace anim {

// Kinds of the weapon path's events besides the weapon's own answers: a key passed on with its code, and reload.
inline constexpr uint32_t EVENT_SHOT = 1;
inline constexpr uint32_t EVENT_RELOAD = 2;
inline constexpr uint32_t EVENT_KEY = 3;
inline constexpr uint32_t EVENT_FIRED = 4;
inline constexpr uint32_t EVENT_SELECT_USABLE = 5;
inline constexpr uint32_t CODE_ITEM_FIRST = 10;  // c_PIMenuSelect1; item code - 9 is the item index
inline constexpr uint32_t CODE_PARACHUTE = 18;   // c_PIMenuSelect9

// Handles the events in order (see the weapon path); `flag` goes to the weapon's input handling unchanged.
void fire_reload(sim::SoldierAnim& soldier, std::span<const firearms::WeaponEvent> events, sim::BodyState& body,
                 float gravity, bool flag);

// Clears the three requests and turns this tick's pressed weapon keys into events for fire_reload.
void fire_reload_tick(sim::SoldierAnim& soldier, sim::BodyState& body, float gravity);

// Whether the held weapon's timing lets its owner change items (or kits, or enter a vehicle) now.
bool may_change(const firearms::WeaponState& weapon);

}  // namespace anim
