// The soldier block of a ControlObject: present exactly for soldiers, absent for vehicles and other objects. It
// holds the soldier's control inputs of the tick, what he does (support actions, firing motion) and carries (his
// kit object), and the values his template gives him. The animation states proper, the skeleton and the weapon
// states join it with the movement and weapons code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/anim/channel.h"
#include "sim/firearms/weapon_state.h"
#include "sim/requests.h"
#include "sim/skeleton.h"
#include "sim/rows.h"

namespace sim {

// Control input slots, indexed by PlayerInput ("c_PIYaw" to the last input); index 55 is "c_PINone".
inline constexpr uint64_t INPUT_SLOTS = 55;

struct SoldierAnim {
  // Control inputs of this tick, written by the server from a client's inputs or by the bot phase.
  std::vector<float> inputs;     // by PlayerInput index; INPUT_SLOTS values once written
  uint64_t input_mask = 0;       // bit i set when input i was given this tick
  bool controlled = false;       // inputs were written this tick
  bool player_controlled = false;  // the soldier belongs to a player (set at the spawn)
  bool human = false;              // ... and that player is a human
  uint32_t spread_seed = 0;        // seed of the spread deviations of the soldier's shots
  uint32_t firing_ticks = 0;       // ticks left of the firing motion; nonzero blocks the use key on foot

  std::optional<PlacedRow> kit_object;  // the kit carried
  // The kit's weapons: the one in his hands, the others in carrying order, and the item indices of the kit as it
  // was given (active weapon first), by which the carrying order is restored when the kit is dropped.
  std::optional<firearms::WeaponState> active_weapon;
  std::vector<firearms::WeaponState> carried_weapons;
  std::vector<int32_t> kit_order;
  std::optional<double> kit_taken_at;  // simulation seconds

  double clock = 0;     // soldier clock: simulation seconds while the round runs, else 0
  float aim_skill = 0;  // 1.0 for a human; a bot's is drawn at the spawn

  std::optional<Skeleton> skeleton;  // for bone hits; none when the template names no readable skeleton file

  // The level's animation machine, shared, and the two channels over it (anim::initial_state).
  std::shared_ptr<const anim::AnimationStateMachine> machine;
  anim::AnimChannel lower;  // the "Lb_" states
  anim::AnimChannel upper;  // the "Ub_" states

  // Values from the soldier template (defaults where the template does not set them).
  float parachute_drag = 1.0f;   // "setparachutedrag": drag while the parachute is open
  float normal_drag = 0.0f;      // the body's drag, given back when the parachute closes
  float parachute_speed = 1.0f;  // "setparachutespeed"
  float heal_radius = 5.0f;      // "healdistance", metres
  float heal_amount = 0.1f;      // "healfactor": a medic's heal for others
  float self_heal_amount = 0.1f; // "selfhealfactor"
  float repair_reach = 3.0f;     // "repairdistance", metres
  float repair_amount = 0.1f;    // "repairfactor"
  float pickup_reach = 2.0f;     // "disarmminesdistance", metres: reach for picking up placed charges

  // Support actions, marked by the soldier step and carried out by the tick.
  bool healing = false;
  bool repairing = false;
  bool detonating = false;
  float repair_progress = 0;         // shown to the player: share between critical and maximum hit points
  bool designation_pending = false;  // a scout's target designation waits for the tick
  bool kit_factor_zero = false;      // forces the kit factor of the collision damage to 0
  std::vector<ProjectileRequest> projectile_requests;  // oldest first
};

}  // namespace sim
