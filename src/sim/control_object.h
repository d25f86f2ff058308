// One row of the Sim's control-object table: a soldier (a row with the soldier block) or a vehicle (a row with
// seats) or another object a player can control or ride. Records name other rows by number, never by address; a
// row is never removed, but once its object has been removed for 60 s and nothing names it, a new object may take
// it over, with `generation` counting the reuses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/armor.h"
#include "sim/body.h"
#include "sim/contact.h"
#include "sim/craft.h"
#include "sim/firearms/weapon_state.h"
#include "sim/mover.h"
#include "sim/requests.h"
#include "sim/rows.h"
#include "sim/seats.h"
#include "sim/soldier.h"
#include "sim/vectors.h"
#include "sim/shared_name.h"

namespace sim {

// The `own_row` of a body that never enters the table (a projectile's body).
inline constexpr ObjectRow DETACHED_ROW{~uint64_t{0}};

// Who destroyed an object, as the objectives and the snapshots read it. It sits beside the armour's last attacker
// and follows from it: an object without armour is NoDamage from its creation on; an object with armour starts at
// None and becomes Row, naming the armour's last attacker, when the damage that destroys it has an attacker.
enum class KillerKind : uint8_t { None = 0, Row = 1, NoDamage = 2 };
std::string_view name(KillerKind kind);

struct Killer {
  KillerKind kind = KillerKind::None;
  ObjectRow row;  // the destroyer, for Row
  friend bool operator==(const Killer&, const Killer&) = default;
};

// A weapon mounted on a part of a vehicle's physics; the part's input group is the seat that fires it.
struct MountedWeapon {
  uint64_t part = 0;              // index into the vehicle's craft parts
  firearms::WeaponState weapon;   // made from the firearm template the part names
};

// Hit points and the damage rules' state; an object without it can be neither damaged nor destroyed.
struct Armour {
  std::optional<ObjectRow> last_attacker;       // source row of the last damage
  std::vector<SourceEntry> recent_contacts;     // distinct sources, oldest first, at most 15; written only by
                                                // the collision walk, through damage::note_source
  ArmorTemplate values;                          // the template's armour values
  float hit_points = 0;
  float max_hit_points = 0;
  float last_contact_value = -1.0f;  // highest y since the object last touched something (falls start here)
  // Count down from the template's timetoliveafterdeath, waterdamagedelay and deepwaterdamagedelay.
  float time_to_live_after_death = 0;
  float water_damage_delay = 0;
  float deep_water_damage_delay = 0;
  bool destroyed = false;  // hit points fell to 0.001 or less
  bool critical = false;
  bool died_this_tick = false;       // set at destruction: the wreck timer runs from the next tick on
  bool collided_this_tick = false;   // touched something this tick; the environment step clears it
  bool collided_while_dead = false;  // the wreck timer has started
  bool submerged = false;          // in water this tick (below deepwaterlevel under the surface)
  float second_accumulator = 0;    // time gathered towards the next once-a-second damage
  std::optional<int32_t> wreck_state;  // while destroyed: 0, or -1 when the wreck lies in water
};

// A seat of the present vehicle asked for while it was taken.
struct SeatRequest {
  uint64_t seat = 0;
  double time = 0;  // simulation seconds
};

// The seven values of "submarinedata", in their order, and the air level.
struct SubmarineData {
  float air_use = 0;             // air lost per second below the refill depth
  float air_refill = 0;          // air regained per second at or above the refill depth
  float suffocation_damage = 0;  // per second to each occupant while the air is out
  float fourth_value = 0;        // read and kept, not used by the upkeep
  float refill_depth = 0;        // deepest water depth at which air is regained
  float crush_depth = 0;         // below it the hull takes damage; 0 or less switches the check off
  float crush_damage = 0;        // per second below the crush depth
  float air = 1.0f;              // kept within 0 to 1
};

// The vehicle's sonar or radar device: the first SonarObject of its template tree.
struct SonarTemplate {
  std::string name;
  Vec3 position{};  // in the vehicle's frame
  float detection_radius = 50.0f;  // metres
  bool scan_for_enemy_sonars = false;
  bool radar_mode = false;
};

struct ControlObject {
  // Identity.
  SharedName template_name;  // shared by the hits that name the object
  ObjectRow own_row;      // the object's own row, written when it enters the table
  // Creation number from the Sim's object_counter, counting from 1. Wide enough for every value of the signed
  // counter and of the unsigned serial the snapshots send.
  int64_t serial = 0;
  uint8_t generation = 0; // reuses of the row, wrapping from 255 to 0
  Side team = Side::None;
  bool removed = false;   // out of the game (a gone soldier, a wreck)
  std::optional<double> removed_since;  // when the tick first saw `removed` set

  std::optional<Armour> armour;
  Killer killer;  // NoDamage exactly when there is no armour

  // The moving body: position, velocity, the rotation (column by column, as `body.orientation`), the parts that
  // touch the world and the vehicle physics. Of the record's older names, the centre-of-mass offset is
  // `body.centre_offset`, the water depth `body.immersion`, the bounding radius `radius`, the seat inputs
  // `craft.inputs` and `craft.group_inputs`, and the two no-settle flags `fixed` and `inert`.
  Mover mover;
  bool contacts_done = false;  // the contact pass resolved and gripped this driven body's parts this tick

  // Seats and riding.
  std::vector<SeatTemplate> seats;                 // seat 0 first
  std::vector<std::optional<ObjectRow>> occupants; // soldier row per seat
  std::optional<ObjectRow> driver;                 // the occupant of seat 0
  std::optional<ObjectRow> in_vehicle;             // the vehicle this soldier sits in ...
  uint64_t seat = 0;                               // ... and its seat there
  std::optional<double> seat_changed_at;           // last entry, seat change or exit
  std::optional<ObjectRow> left_vehicle;           // the vehicle last left ...
  double left_at = 0;                              // ... and when
  std::optional<SeatRef> wanted_seat;              // a computer-controlled soldier's wish
  std::optional<SeatRequest> seat_request;
  std::optional<SeatRef> switch_on_exit;  // entered instead of the ground when the soldier leaves
  bool dont_clear_team_on_exit = false;   // "dontclearteamonexit"
  bool destroy_on_exit = false;           // "destroyonexit"
  std::vector<MountedWeapon> mounted_weapons;  // in part order
  std::vector<ObjectRequest> object_requests;
  std::optional<SonarTemplate> sonar;
  std::optional<SubmarineData> submarine;
  float upkeep_timer = 0;  // seconds since the last upkeep check
  // The lost-vehicle rule of the spawner that made the vehicle.
  bool spawner_link = false;
  Vec3 spawner_position{};
  float lost_distance = 0;     // the spawner's "distance"
  float time_to_live = 0;      // seconds an abandoned vehicle lasts
  float damage_when_lost = 0;  // damage per second once the time is out
  float lost_countdown = 0;    // seconds left; starts at time_to_live

  std::optional<SoldierAnim> soldier_anim;  // present exactly for soldiers
};

}  // namespace sim
