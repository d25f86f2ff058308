// Vehicle entry, seats and exits: a soldier on foot enters a free seat near one of its entry points, changes
// seats inside a vehicle, and leaves to the seat's exit point, which a restricted exit first tests for clearance
// against the level's obstacles, other vehicles and the bone capsules of soldiers on foot. A soldier is on foot (no `in_vehicle`) or seated (its
// vehicle's occupant of its seat is the soldier); enter_seat and exit_vehicle are the only ways between the two.
// Rows and seat numbers past the ends of their tables are misuse and stop the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/rows.h"
#include "sim/seat_records.h"
#include "sim/sim.h"

namespace entry {

using sim::Mat3;
using sim::ObjectRow;
using sim::SeatRef;
using sim::Vec3;

// Control inputs the seat code reads (PlayerInput indices).
inline constexpr uint64_t INPUT_USE = 10;           // c_PIUse
inline constexpr uint64_t INPUT_SEAT_FIRST = 14;    // c_PIMenuSelect1; seat keys run to c_PIMenuSelect9 (22)
inline constexpr uint64_t INPUT_SEAT_LAST = 22;
inline constexpr uint64_t INPUT_DROP = 25;          // c_PIDrop
inline constexpr float USE_SEARCH_RADIUS_M = 3.0f;  // the use key's search radius
inline constexpr double SEAT_REQUEST_S = 15.0;      // a seat asked for while taken is waited for this long
inline constexpr double USE_REPEAT_S = 1.0;         // no entry or exit within this long of the last seat change
inline constexpr float CERTAIN_DESTRUCTION = 1e10f;

// The free seat nearest to `point` for `team`: each entry point's distance is rounded to centimetres (halves away
// from zero) and must be at most R × R and below the point's own radius (`use_point_radius`) or R; ties keep the
// first found (row, then seat, then entry point).
std::optional<SeatRef> nearest_free_seat(const base::Table<sim::ControlObject, sim::ControlObjectTag>& objects,
                                         Vec3 point, sim::Side team, float radius, bool use_point_radius);

// The seat the use key reaches from soldier `soldier`: R = 3 with the entry points' own radii.
std::optional<SeatRef> seat_in_reach(const sim::Sim& sim, ObjectRow soldier);

void enter_seat(sim::Sim& sim, ObjectRow soldier, ObjectRow vehicle, uint64_t seat);
void change_seat(sim::Sim& sim, ObjectRow soldier, ObjectRow vehicle, uint64_t seat, bool may_request);

// Takes a seated soldier out: into its switch-on-exit seat when that is free and intact, else to the ground at
// the seat's exit point.
void exit_vehicle(sim::Sim& sim, ObjectRow soldier, ObjectRow vehicle);

// The riders of vehicles destroyed since the last call who leave into their carrier's seat (the destruction leaves
// them in the Sim's `carrier_escapes`), each taken out of its dying vehicle by `exit_vehicle` while it still sits
// in it. The tick calls this after each phase that can destroy a vehicle.
void carrier_escapes(sim::Sim& sim);

// Where a soldier leaving seat `seat` is put, in the vehicle's frame; none when the seat cannot be left now (its
// sub point under water, or both sides of a restricted exit blocked).
std::optional<Vec3> exit_location(const sim::Sim& sim, ObjectRow vehicle, uint64_t seat);

// Whether the segment from the restricted exit's origin to origin + axes × probe, placed by the vehicle, meets no
// static obstacle, no other unseated vehicle and no bone capsule of a soldier on foot.
bool exit_clear(const sim::Sim& sim, ObjectRow vehicle, const sim::SeatTemplate& seat, Vec3 probe);

// Puts a seated soldier at its seat; does nothing for a soldier on foot.
void place_in_seat(sim::Sim& sim, ObjectRow row);

// A soldier's seat keys and use key of this tick.
void handle_input(sim::Sim& sim, ObjectRow soldier);

// Moves the occupant of `seat` into a new object of `template_name`, whose leaving puts him back. False when the
// seat is free or the template makes no control object.
bool eject_to_vehicle(sim::Sim& sim, ObjectRow vehicle, uint64_t seat, std::string_view template_name, Vec3 position,
                      const Mat3& rotation);

// Once per tick: engines of driven vehicles, every row's inputs and kit pickup, then seat inputs and mounted
// weapons (whose timers run by the step length `dt`).
void step(sim::Sim& sim, float dt);

// Copies every soldier occupant's inputs into the vehicle's input arrays for its seat (inputs 0 to 54 whose bit
// is set, else 0) and answers the occupants' inputs, one entry per seat (SeatInputs, mounted_scratch.h).
std::vector<std::optional<SeatInputs>> seat_inputs(sim::Sim& sim, ObjectRow vehicle);
// The same into a kept list, refilled.
void seat_inputs(sim::Sim& sim, ObjectRow vehicle, std::vector<std::optional<SeatInputs>>& seats);

// The weapons on the vehicle's parts: a manned seat's fire input (above 0.5) presses the weapons its parts carry,
// every weapon ticks, shots become the vehicle's object requests, recoil pushes the body, and a weapon that ran
// dry with "destroyvehiclewhennoammo" destroys the vehicle.
void mounted_weapons_step(sim::Sim& sim, ObjectRow vehicle, const std::vector<std::optional<SeatInputs>>& seats,
                          float dt);
inline constexpr float MOUNTED_SHOT_GRAVITY = -14.73f;  // m/s², the world gravity a mounted shot's root speed uses

// Twice a second per object: the decay of abandoned spawner vehicles and the air and crush depth of submarines.
void vehicle_upkeep(sim::Sim& sim, float dt);
inline constexpr float UPKEEP_PERIOD_S = 0.5f;

// Whether input `index` was given this tick and is pressed (above 0.5).
bool pressed(const sim::SoldierAnim& anim, uint64_t index);

// A settled soldier may use things (a seat, a kit): his firing motion is over and his held weapon's fire interval
// has run down to its change limit.
bool settled(const sim::SoldierAnim& anim);

inline constexpr double KIT_PICKUP_GAP_S = 2.0;  // a soldier takes another kit only this long after the last

}  // namespace entry
