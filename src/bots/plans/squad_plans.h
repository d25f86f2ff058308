// The squad step's selections: which of a squad's rides still hold, who of the squad is on foot, and the vehicles
// the squad's vehicle test accepts. A player is present when some mate has his id (the first such mate counts),
// on foot when present and not seated (`in_vehicle` other than 1), seated in V when `in_vehicle` is 1 and his
// vehicle is V's row. Lists keep the order of their input and fill caller-kept lists (cleared first).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "bots/plans/records.h"
#include "bots/plans/trip.h"

namespace squad {

using bots::Mate;
using bots::Vec3;
using bots::VehicleRecord;

inline constexpr float RIDE_START_M = 60.0f;  // a boarded ride stays past its window while nearer its start

// One arranged ride of a squad in a vehicle.
struct Ride {
  std::vector<std::pair<uint64_t, uint64_t>> riders;  // (player, seat kept for him); never seat 0
  uint64_t vehicle = 0;                               // object row
  uint64_t driver = 0;                                // player id
  double since = 0;                                   // when the ride was made [s]
  double until = 0;                                   // end of the boarding window [s]
  Vec3 start{};                                       // where the vehicle stood when the ride was made
};

// A flag toward which no trip could be planned, not tried again before `until`.
struct Avoid {
  uint64_t flag = 0;
  double until = 0;  // [s]

  bool operator==(const Avoid&) const = default;
};

// The first mate with the id; null when the player is not present. Valid until the mates' list changes.
const Mate* present(std::span<const Mate> mates, uint64_t id);
inline bool seated(const Mate& mate) { return mate.in_vehicle == 1; }
bool on_foot(std::span<const Mate> mates, uint64_t id);
bool seated_in(std::span<const Mate> mates, uint64_t id, uint64_t vehicle);
// The first vehicle record with the row; null without one.
const VehicleRecord* vehicle_of(std::span<const VehicleRecord> vehicles, uint64_t row);

// The squad's leg vehicle: the current leg's vehicle while that leg is a Boat or Air leg not yet boarded; none
// without a trip.
std::optional<uint64_t> leg_vehicle(const std::optional<trip::Trip>& trip);

// Whether a ride still holds: its vehicle is known; it is within its window (or boarded and nearer than 60 m to
// its start), and boarded too when the squad's leg vehicle is another; no earlier squad holds the vehicle; its
// driver's seat is free or someone of the ride sits in it; its driver is present, on foot or in the vehicle.
bool ride_holds(const Ride& ride, std::span<const Mate> mates, std::span<const VehicleRecord> vehicles, double now,
                std::optional<uint64_t> trip_vehicle, const std::set<uint64_t>& held);
// In place, keeping the order of the rest: the rides that still hold.
void keep_plans(std::vector<Ride>& rides, std::span<const Mate> mates, std::span<const VehicleRecord> vehicles,
                double now, std::optional<uint64_t> trip_vehicle, const std::set<uint64_t>& held);

// The ids of the list that are on foot.
void on_foot_ids(std::span<const uint64_t> ids, std::span<const Mate> mates, std::vector<uint64_t>& out);
// The leader when he is on foot, then the ids of the list that are on foot.
void on_foot_with_leader(uint64_t leader, std::span<const uint64_t> ids, std::span<const Mate> mates,
                         std::vector<uint64_t>& out);

// The vehicles that pass the squad's vehicle test (`accepts(vehicle)`), in list order. The pointers are valid
// until the vehicles' list changes.
template <class Test>
void vehicle_candidates(std::span<const VehicleRecord> vehicles, Test accepts,
                        std::vector<const VehicleRecord*>& out) {
  out.clear();
  for (const VehicleRecord& v : vehicles)
    if (accepts(v)) out.push_back(&v);
}

}  // namespace squad
