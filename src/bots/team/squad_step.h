// The squad step of team think: every squad's goal becomes its people's orders (the leader leads, the others
// follow), and its rides are kept, handed over, filled and made: the vehicle of a planned boat or air leg, the
// driven vehicle the leader already sits in, and ground vehicles near a leader far from his flag. A vehicle one
// squad rides is not offered to a later squad of the same call.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "bots/team/node_pool.h"
#include "bots/team/think_records.h"
#include "bots/team/think_scratch.h"

namespace squad {

inline constexpr float PICK_UP_M = 60.0f;      // walkers this near the leader's driven vehicle board it
inline constexpr double RIDE_WINDOW_S = 30.0;  // a ride's boarding window
inline constexpr float RIDE_HEALTH = 0.3f;     // a ground vehicle must be healthier than this
inline constexpr float OWN_VEHICLE_REACH = 1.6f;  // the squad's own vehicle is a candidate this many times farther

// Whether the vehicle suits a new ground ride: not used, and a sound Tank, Car, Walker or Other with its driver's
// seat and another seat free, nearer the leader than `vehicle_near`, or than 1.6 × `vehicle_near` when it is
// already the squad's vehicle.
bool ride_candidate(const bots::VehicleRecord& vehicle, const std::set<uint64_t>& used, bots::Vec3 leader,
                    float vehicle_near, std::optional<uint64_t> squad_vehicle);

// Writes the orders of every squad's people into `orders` (cleared first) and the ride plan into `plan` (emptied
// first, its nodes kept for reuse).
void update(std::vector<bots::Squad>& squads, const think::ThinkView& input, double now,
            const bots::SquadShape& shape, OrdersList& orders, RidePlan& plan, StepScratch& scratch);

}  // namespace squad
