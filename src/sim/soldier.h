// The soldier block of a ControlObject: present exactly for soldiers, absent for vehicles and other objects. It
// holds the soldier's control inputs of the tick, what he does (support actions, firing motion) and carries (his
// kit object), and the values his template gives him. The animation states proper, the skeleton and the weapon
// states join it with the movement and weapons code.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/anim/channel.h"
#include "sim/body.h"
#include "sim/firearms/shot.h"
#include "sim/firearms/weapon_state.h"
#include "sim/kit_item.h"
#include "sim/requests.h"
#include "sim/skeleton.h"
#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

// What the last hit on a soldier struck.
inline constexpr uint8_t HIT_BODY = 0;
inline constexpr uint8_t HIT_HEAD = 1;  // the bone "Bip01 Head"
inline constexpr uint8_t HIT_NONE = 2;  // no hit recorded

inline constexpr float LADDER_ACROSS_UNSET = -4711.0f;  // the position across a ladder is not fixed yet

// Control input slots, indexed by PlayerInput ("c_PIYaw" to the last input); index 55 is "c_PINone".
inline constexpr uint64_t INPUT_SLOTS = 55;

struct SoldierAnim {
  // Control inputs of this tick, written by the server from a client's inputs or by the bot phase.
  std::vector<float> inputs;     // by PlayerInput index; INPUT_SLOTS values once written
  std::vector<float> view_inputs;  // the inputs as the animation machines see them this tick (kept, refilled)
  uint64_t input_mask = 0;       // bit i set when input i was given this tick
  bool controlled = false;       // inputs were written this tick
  bool player_controlled = false;  // the soldier belongs to a player (set at the spawn)
  bool human = false;              // ... and that player is a human
  uint32_t shot_seed = 0;        // the soldier's random state for shots: 0 when he is made, never changed

  std::optional<PlacedRow> kit_object;  // the kit carried
  // The kit's weapons: the one in his hands, the others in carrying order, and the item indices of the kit as it
  // was given (active weapon first), by which the carrying order is restored when the kit is dropped.
  std::optional<firearms::WeaponState> active_weapon;
  std::vector<firearms::WeaponState> carried_weapons;
  std::vector<int32_t> kit_order;
  std::string item_name;  // the held item's name, which the upper body's item states append to their names
  // A strike of a "magtype" 2 weapon (a scout's designation with its shot), waiting for the tick to resolve it.
  std::optional<firearms::Shot> strike;
  std::optional<double> kit_taken_at;  // simulation seconds
  std::vector<KitItem> kit_items;      // the active parts of his kit, in its order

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
  bool kit_factor_zero = false;      // forces the kit factor of the collision damage to 0
  std::vector<ProjectileRequest> projectile_requests;  // oldest first

  // Movement: set once the soldier has been spawned into the world; with `controlled` it picks the order of the
  // animation stages of the soldier step.
  bool spawned = false;
  std::optional<float> pending_drag;  // a drag for the body at the end of the soldier step, once
  // Lengths [s] of the aim steps queued by the input code since the last step: absent until inputs are first
  // written; the step feeds them to the aim machine and leaves the list empty (its room kept).
  std::optional<std::vector<float>> aim_queue;
  float look_yaw = 0;     // view turn against the body, units of -3 degrees, kept in [-14, 20]
  float look_pitch = 0;   // view pitch, units of -2.5 degrees, kept in [-38, 38]
  float ground_height = std::numeric_limits<float>::infinity();  // body position above the ground
  int32_t walk_forward = 0;  // walking ramps, -127 to 127
  int32_t walk_side = 0;
  float drift_pitch = 0;  // aim drift, -30 to 30
  float drift_yaw = 0;
  float lean = 0;
  float lean_target = 0;
  uint64_t pose_rng = 1;
  float pose_timer = 0;
  uint32_t recoil_count = 0;  // ticks of recoil still to apply; nonzero blocks the use key and the item keys
  uint32_t recoil_mode = 0;   // 1: the long curve, 2: none, else the short curve
  float recoil_pitch = 0;
  float recoil_yaw = 0;
  float speed_factor = 1.0f;  // walking speed multiplier; a spawn draws it from [0.7, 1]
  uint16_t move_bits = 0;     // 1 forward, 2 backward, 4 one side (ramp negative), 8 the other
  bool kit_parts_enabled = true;
  uint32_t on_ladder = 0;
  LadderFrame ladder;
  uint32_t ladder_material = 0;
  uint32_t ladder_pending = 0;
  float ladder_across = LADDER_ACROSS_UNSET;
  // Hits: the normal of the last hit (world) and what it struck, written by the hit code; `dead` from the death
  // animation on.
  Vec3 last_hit_direction{};
  uint8_t last_hit_kind = HIT_NONE;
  bool dead = false;
  // The eye: its axes and position in body coordinates, and where the eye goes for standing, crouching and lying.
  std::array<Vec3, 3> eye_axes{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  Vec3 eye_offset{};
  std::array<Vec3, 3> stance_eyes{Vec3{0, 0.65f, 0}, Vec3{0, 0.12f, 0}, Vec3{0, -0.7f, 0}};
  double blast_time = 0;  // `clock` at the last explosion push
};

}  // namespace sim
