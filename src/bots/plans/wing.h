// The air wing's selections: which aircraft it may offer to pilots, in what order, which of two candidate pilots
// is nearer, and who stands on foot near an aircraft as its trace lists them. The wing takes planes standing on
// the ground (or on water, or under thrust) and helicopters of at most two free seats that nobody else holds.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "bots/plans/order_kinds.h"
#include "bots/plans/records.h"
#include "bots/plans/split_keys.h"
#include "bots/plans/think_lists.h"
#include "bots/plans/timed_maps.h"

namespace think {

inline constexpr float WING_HEALTH = 0.5f;     // an aircraft must be healthier than this for the wing
inline constexpr size_t TRANSPORT_SEATS = 2;   // a sound helicopter with more free seats is left for transport
inline constexpr float AIRBORNE_M = 8.0f;      // a plane this high over dry terrain is already flying
inline constexpr int32_t FOOT_NEAR_M = 600;    // the wing trace lists the members on foot nearer than this

// `trip_vehicles`: the vehicles of all squads' current Boat and Air legs; `plan_vehicles`: those of all squads'
// rides; `pilots`: the wing's standing assignments, keyed by aircraft. None of them is offered.
bool wing_eligible(const bots::VehicleRecord& vehicle, const bots::WorldView& world,
                   const std::set<uint64_t>& trip_vehicles, const std::set<uint64_t>& plan_vehicles,
                   const team::Claims& pilots);
// The eligible vehicles by ascending row (equal rows in list order). Valid until the vehicles' list changes.
void wing_candidates(std::span<const bots::VehicleRecord> vehicles, const bots::WorldView& world,
                     const std::set<uint64_t>& trip_vehicles, const std::set<uint64_t>& plan_vehicles,
                     const team::Claims& pilots, std::vector<const bots::VehicleRecord*>& out);

// Of two mates, the one nearer the vehicle comes first (distances under the total order of floats), then the
// lower id.
std::strong_ordering nearer_unit(const bots::VehicleRecord& vehicle, const bots::Mate& a, const bots::Mate& b);

// A member on foot near an aircraft, as the wing trace lists him.
struct FootNear {
  uint64_t player = 0;
  int32_t metres = 0;         // distance to the aircraft, cut to whole metres
  std::optional<bots::Role> role;  // none without orders

  bool operator==(const FootNear&) const = default;
};

// The mates on foot, in list order, whose distance to the vehicle in whole metres is below 600, each with its
// role (`role_of(player)`: an optional `bots::Role`).
template <class RoleOf>
void foot_near_aircraft(std::span<const bots::Mate> mates, const bots::VehicleRecord& vehicle, RoleOf role_of,
                        std::vector<FootNear>& out) {
  out.clear();
  for (const bots::Mate& mate : mates) {
    if (mate.in_vehicle == 1) continue;
    const int32_t metres = whole_metres(split::ground_distance(mate.position, vehicle.position));
    if (metres < FOOT_NEAR_M) out.push_back({.player = mate.player, .metres = metres, .role = role_of(mate.player)});
  }
}

}  // namespace think
