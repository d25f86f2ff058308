// The squad step's selections. The mate and vehicle lists are a few dozen entries: linear scans throughout.
#include "bots/plans/squad_plans.h"

#include <algorithm>

#include "bots/plans/split_keys.h"

namespace squad {

const Mate* present(std::span<const Mate> mates, uint64_t id) {
  for (const Mate& mate : mates)
    if (mate.player == id) return &mate;
  return nullptr;
}

bool on_foot(std::span<const Mate> mates, uint64_t id) {
  const Mate* mate = present(mates, id);
  // False for an absent player as well, so a false answer does not mean that he is seated.
  return mate && !seated(*mate);
}

bool seated_in(std::span<const Mate> mates, uint64_t id, uint64_t vehicle) {
  const Mate* mate = present(mates, id);
  // The seat test has to come first: `bots::mark_known` writes the vehicle row only for riding
  // mates, so the row of a mate on foot says nothing.
  return mate && seated(*mate) && mate->vehicle == vehicle;
}

const VehicleRecord* vehicle_of(std::span<const VehicleRecord> vehicles, uint64_t row) {
  for (const VehicleRecord& v : vehicles)
    if (v.row == row) return &v;
  return nullptr;
}

std::optional<uint64_t> leg_vehicle(const std::optional<trip::Trip>& trip) {
  // Trip presence is tested before `current_leg` dereferences it.
  if (!trip || trip->boarded_at) return std::nullopt;
  const trip::Leg& leg = trip::current_leg(*trip);
  if (!trip::rides(leg)) return std::nullopt;
  return leg.vehicle;
}

bool ride_holds(const Ride& ride, std::span<const Mate> mates, std::span<const VehicleRecord> vehicles, double now,
                std::optional<uint64_t> trip_vehicle, const std::set<uint64_t>& held) {
  const VehicleRecord* v = vehicle_of(vehicles, ride.vehicle);
  if (!v) return false;
  // Anyone of the ride sitting in this vehicle counts, driver or rider; the tests below use this
  // to excuse an ended window, another leg and a taken driver's seat.
  const bool inside =
      seated_in(mates, ride.driver, ride.vehicle) ||
      std::any_of(ride.riders.begin(), ride.riders.end(),
                  [&](const auto& rider) { return seated_in(mates, rider.first, ride.vehicle); });
  // A NaN position or start is never near, so such a ride lives only by its window.
  const bool alive =
      ride.until > now || (inside && split::ground_distance(v->position, ride.start) < RIDE_START_M);
  // While the squad waits for another vehicle's leg, a ride nobody boarded is let go.
  const bool other_leg = trip_vehicle && *trip_vehicle != ride.vehicle;
  if (!alive || (other_leg && !inside)) return false;
  if (held.contains(ride.vehicle)) return false;
  if (!bots::driver_seat_open(*v) && !inside) return false;
  // Riders aboard do not save a ride whose driver is absent or sits in another vehicle.
  return on_foot(mates, ride.driver) || seated_in(mates, ride.driver, ride.vehicle);
}

void keep_plans(std::vector<Ride>& rides, std::span<const Mate> mates, std::span<const VehicleRecord> vehicles,
                double now, std::optional<uint64_t> trip_vehicle, const std::set<uint64_t>& held) {
  // Each ride is judged alone against the same `held` set, so two rides in one vehicle can both
  // stay.
  std::erase_if(rides, [&](const Ride& ride) { return !ride_holds(ride, mates, vehicles, now, trip_vehicle, held); });
}

void on_foot_ids(std::span<const uint64_t> ids, std::span<const Mate> mates, std::vector<uint64_t>& out) {
  out.clear();
  for (uint64_t id : ids)
    if (on_foot(mates, id)) out.push_back(id);
}

void on_foot_with_leader(uint64_t leader, std::span<const uint64_t> ids, std::span<const Mate> mates,
                         std::vector<uint64_t>& out) {
  // Nothing removes duplicates: a leader on foot who is also in `ids` comes out twice.
  out.clear();
  if (on_foot(mates, leader)) out.push_back(leader);
  for (uint64_t id : ids)
    if (on_foot(mates, id)) out.push_back(id);
}

}  // namespace squad
