// How a squad on foot gets to a far flag: walk (perhaps driving a ground vehicle near the start), take a boat
// across water, or fly by helicopter, airship or plane and walk the rest. The choice reads the query and the
// `WorldView` and changes nothing; a failed kind of travel in the squad's `failures` is not chosen again for that
// flag until its time runs out. Every nearest choice compares under the total order, the lower id on ties.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bots/plans/records.h"
#include "bots/plans/trip.h"

namespace trip {

using bots::FlagInfo;
using bots::VehicleRecord;
using bots::WorldView;

struct TripQuery {
  FlagInfo goal;                                // the flag: position, radius, reachable
  std::span<const VehicleRecord> vehicles;      // the side's and nobody's vehicles of this tick
  std::span<const uint64_t> taken;              // vehicles the other squads' current legs ride
  std::span<const Failure> failures;            // the squad's failed travel
  std::span<const Vec3> reports;                // recent enemy positions
  double now = 0;
  uint64_t flag = 0;                            // the goal's index
  Vec3 start{};                                 // the leader's position
  bool air_competes = false;                    // a helicopter may replace a trip the ground could carry
};

inline constexpr float VEHICLE_REACH_M = 300.0f;     // vehicles farther from the start are not offered
inline constexpr float GROUND_VEHICLE_NEAR_M = 50.0f;
inline constexpr float BOAT_MAX_EXTENT_M = 25.0f;
inline constexpr float BOARD_REACH_M = 6.0f;         // a vehicle is boarded from ground within its size + this
inline constexpr float PLANE_MIN_RADIUS_M = 40.0f;   // a plane only serves a flag whose sphere is this wide
inline constexpr double BOARD_S = 20.0;              // deadline: 20 s plus walking to the vehicle at 4 m/s
inline constexpr double WALK_S_PER_M = 0.25;

// The vehicle classes; each also needs an open seat.
bool boat_filter(const VehicleRecord& v);   // Ship, health > 0.3, more than one seat, extent at most 25 m
bool plane_filter(const VehicleRecord& v);  // Plane, health > 0.5, more than one seat, weapons not restricted
bool rotor_filter(const VehicleRecord& v);  // Helicopter or Airship, health > 0.5, more than two seats

// Whether a failure of this travel toward the query's flag is still in force.
bool avoided(const TripQuery& query, TravelKind travel);

// The vehicle nearest the start that the filter takes, not taken, under 300 m; the lower id on equal distances.
using VehicleFilter = bool (*)(const VehicleRecord&);
const VehicleRecord* nearest_vehicle(std::span<const VehicleRecord> vehicles, VehicleFilter filter,
                                     const TripQuery& query);

// Whether an aircraft lies under the water: it has sunk, and carries nobody anywhere however whole the slow wear
// of the water leaves it.
bool sunk(const VehicleRecord& v, const WorldView& world);

// The vehicle of a leg: as `nearest_vehicle`, never a sunk aircraft, and only one whose ground the view joins to
// the start on foot (ground within its size + 6 m on the start's own island of the mesh), as the leader walks to it
// to board.
const VehicleRecord* nearest_reachable(const TripQuery& query, const WorldView& world, VehicleFilter filter);

// Seconds from the start to the target over the ground: by the route cost (or 1.3 times the straight line) on
// foot at 4.5 m/s, or driven at 10 m/s plus 15 s to board when a ground vehicle stands within 50 m.
double ground_seconds(const TripQuery& query, Vec3 target, const WorldView& world);
// A level, open landing spot 45, 60 or 75 m round the goal, turning from the aircraft's side and away from enemy
// reports; 45 m from the goal toward the aircraft at the goal's height when none passes.
Vec3 landing_point(Vec3 goal, Vec3 from, std::span<const Vec3> reports, const WorldView& world);
// A helicopter or airship leg toward the goal, or none.
std::optional<Leg> air_leg(const TripQuery& query, const WorldView& world, AirMode mode);
// The trip, or none when there is no way with what is at hand.
std::optional<Trip> choose_legs(const TripQuery& query, const WorldView& world);

}  // namespace trip
