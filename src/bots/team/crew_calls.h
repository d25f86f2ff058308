// Help booked between the side's players so that no two members answer one request: crew calls (a human
// team-mate's vehicle asks for people; the nearest free members on foot are sent, one to each open seat but the
// driver's, for 25 s, and the booking holds while they ride) and medic claims (one medic member sent to a mate
// who asked, for 25 s); and the small lookups of the member tick over the side's pilots, squads and rides. Runs
// with the side's lock held.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bots/team/team.h"
#include "sim/bot_view.h"

namespace team {

inline constexpr double CALL_S = 25.0;        // a crew call lasts this long when nobody gets in
inline constexpr double CALL_ABOARD_S = 1.0;  // ... and this long after its last responder left the vehicle
inline constexpr double CLAIM_S = 25.0;
inline constexpr size_t RIDE_VEHICLE_SLOTS = 8;

// Opens a call for the vehicle: `seats` are its open seats, `candidates` the members that may answer, nearest
// first. False when the vehicle has an open call already or no candidate is left for a seat.
bool open_call(bots::Team& team, double time, uint64_t vehicle, std::span<const uint64_t> seats,
               std::span<const uint64_t> candidates);

// The member's tick for the calls: while it rides the vehicle of its first call its calls hold on; a responder who
// got in and out again is taken off; calls past their end or without responders go.
void update_calls(bots::Team& team, uint64_t player, double time, bool aboard);

// The responders of the vehicle's calls, call by call, into `out`.
void call_responders(const bots::Team& team, uint64_t vehicle, std::vector<uint64_t>& out);

// Books the first candidate that is neither the requester nor already another's medic; false when the requester
// has a medic already or nobody is left.
bool claim_medic(bots::Team& team, double time, uint64_t requester, std::span<const uint64_t> candidates);

// The aircraft the player is to pilot: the first of the pilots list (by aircraft row) that names him.
std::optional<uint64_t> piloted_aircraft(const bots::Team& team, uint64_t player);

// The horizontal distance from `position` to the nearest member on foot of the squad the player leads.
std::optional<float> nearest_follower(const bots::Team& team, uint64_t leader, bots::Vec3 position,
                                      std::span<const sim::PlayerView> views);

// The vehicles of the rides the player drives or rides, squad by squad, at most eight; EMPTY_SLOT in the rest.
std::array<uint64_t, RIDE_VEHICLE_SLOTS> ride_vehicles(const bots::Team& team, uint64_t player);

}  // namespace team
