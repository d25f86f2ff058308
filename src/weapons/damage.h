// The one way hit points change, for soldiers and vehicles alike: an amount (negative heals) and a cause code.
// It keeps the critical condition, destroys an object at 0.001 hit points or less (its riders die with it and its
// armour's explosion goes off), logs every change and reflects part of the harm done to a team-mate back onto the
// attacking player (kickback). Explosions, slow environmental damage, wrecks and impacts live beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "sim/sim.h"

namespace damage {

// Cause codes.
inline constexpr uint8_t CAUSE_PROJECTILE = 0;
inline constexpr uint8_t CAUSE_SPLASH = 1;
inline constexpr uint8_t CAUSE_COLLISION = 2;
inline constexpr uint8_t CAUSE_KICKBACK = 3;
inline constexpr uint8_t CAUSE_CRITICAL = 4;             // hit points lost while critical (burning)
inline constexpr uint8_t CAUSE_UPSIDE_DOWN = 5;
inline constexpr uint8_t CAUSE_SUBMARINE = 6;            // water, deep water, crush depth and suffocation
inline constexpr uint8_t CAUSE_WATER = 6;
inline constexpr uint8_t CAUSE_RIDER = 7;                // riding in a vehicle that is destroyed
inline constexpr uint8_t CAUSE_OUT_OF_AREA = 8;
inline constexpr uint8_t CAUSE_LOST_VEHICLE = 9;         // abandoned spawner vehicle
inline constexpr uint8_t CAUSE_HEAL = 10;
inline constexpr uint8_t CAUSE_REPAIR = 11;
inline constexpr uint8_t CAUSE_CERTAIN_DESTRUCTION = 13;

// Change codes of the damage log.
inline constexpr int8_t CHANGE_NONE = 0;
inline constexpr int8_t CHANGE_CRITICAL = 1;
inline constexpr int8_t CHANGE_RECOVERED = 2;
inline constexpr int8_t CHANGE_DESTROYED = 3;
inline constexpr int8_t CHANGE_ALREADY_DESTROYED = -1;

inline constexpr float DESTROYED_AT = 0.001f;   // hit points at or below this destroy
inline constexpr float RIDER_DAMAGE = 100030.0f;  // what a rider of a destroyed vehicle takes

// Changes the row's hit points by `amount` with the Sim's damage source as attacker. Nothing happens during the
// start countdown, after the round's result, for a row outside the table, removed or without armour, and for an
// amount that is not a number.
void damage_soldier(sim::Sim& sim, sim::ObjectRow row, float amount, uint8_t cause);

// The harm to reflect onto the attacking player's soldier, worked out before the damage: present when the
// current damage source belongs to a player, the target (in play, not destroyed) belongs to another player of the
// same side, the cause is a projectile, splash or collision, and the amount times the kickback factor (on splash
// for cause 1) is above 0.01.
std::optional<std::pair<sim::ObjectRow, float>> kickback(const sim::Sim& sim, sim::ObjectRow row, float amount,
                                                         uint8_t cause);

// Hit points after a change from `before` to `after` (not destroyed), with the critical mark it leaves and the
// change code; `critical` is the mark before.
struct Condition {
  bool critical = false;
  int8_t change = CHANGE_NONE;
};
Condition condition(float before, float after, float critical_at, bool critical);

// Notes `source` in an object's list of recent damage sources; false when it is there already (then nothing
// changes). A new source gets the weight the earlier ones left of 1, or all of 1 when they left nothing, and
// pushes out the oldest when the list is full.
bool note_source(std::vector<sim::SourceEntry>& sources, const sim::DamageSource& source);

}  // namespace damage
