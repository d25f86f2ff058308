// Crew calls, medic claims and the member lookups. A call's end is pushed to a second ahead on every tick a
// responder rides its vehicle; a claim ends exactly 25 s after it was made.
#include "bots/team/crew_calls.h"

#include <algorithm>

#include "bots/plans/team_lists.h"
#include "bots/team/match_helpers.h"

namespace team {
namespace {

bool lists_responder(const bots::Call& call, uint64_t player) {
  return std::any_of(call.responders.begin(), call.responders.end(),
                     [&](const auto& r) { return r.first == player; });
}

bool contains(const std::vector<uint64_t>& list, uint64_t player) {
  return std::find(list.begin(), list.end(), player) != list.end();
}

}  // namespace

bool open_call(bots::Team& team, double time, uint64_t vehicle, std::span<const uint64_t> seats,
               std::span<const uint64_t> candidates) {
  // Calls that have run out go first, so an old call for this vehicle does not keep a new one from
  // opening.
  bots::drop_expired_groups(team.calls, time);
  if (std::any_of(team.calls.begin(), team.calls.end(), [&](const bots::Call& c) { return c.vehicle == vehicle; })) {
    return false;
  }
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
  // The standing calls are passed in so that members they already book are not sent twice. Each
  // pair is (responder, seat); the lookups below match on the first half.
  bots::pair_free(candidates, seats, team.calls, pairs);
  if (pairs.empty()) return false;
  team.calls.push_back(bots::Call{.responders = std::move(pairs), .vehicle = vehicle, .until = time + CALL_S});
  return true;
}

void update_calls(bots::Team& team, uint64_t player, double time, bool aboard) {
  for (bots::Call& call : team.calls) {
    if (!lists_responder(call, player)) continue;
    if (aboard) {
      // The later end wins, so boarding early does not shorten a call. One opened at 100 ends at
      // 125: a rider at 110 leaves it at 125 (not 111), a rider at 130 has moved it to 131.
      call.until = std::max(call.until, time + CALL_ABOARD_S);
      // Remembers who has got in. Without it the branch below could not tell a responder who got
      // out from one still walking to the vehicle.
      if (!contains(call.aboard, player)) call.aboard.push_back(player);
    } else if (contains(call.aboard, player)) {
      std::erase_if(call.responders, [&](const auto& r) { return r.first == player; });
    }
  }
  // Runs after the loop because dropping calls would upset the walk over them, and so that a call
  // whose last responder was just taken off goes in the same tick.
  bots::drop_spent_groups(team.calls, time);
}

void call_responders(const bots::Team& team, uint64_t vehicle, std::vector<uint64_t>& out) {
  out.clear();
  for (const bots::Call& call : team.calls) {
    if (call.vehicle != vehicle) continue;
    for (const auto& r : call.responders) out.push_back(r.first);
  }
}

bool claim_medic(bots::Team& team, double time, uint64_t requester, std::span<const uint64_t> candidates) {
  // A claim made at 100 is gone at exactly 125, which frees both its requester and its medic
  // before the checks below.
  std::erase_if(team.claims, [&](const bots::Claim& c) { return c.until <= time; });
  const auto has = [&](auto pred) { return std::any_of(team.claims.begin(), team.claims.end(), pred); };
  if (has([&](const bots::Claim& c) { return c.requester == requester; })) return false;
  for (uint64_t m : candidates) {
    // Only being another claim's medic rules a candidate out; one who is himself waiting for a
    // medic can still be booked.
    if (m == requester || has([&](const bots::Claim& c) { return c.medic == m; })) continue;
    team.claims.push_back(bots::Claim{.requester = requester, .medic = m, .until = time + CLAIM_S});
    return true;
  }
  return false;
}

std::optional<uint64_t> piloted_aircraft(const bots::Team& team, uint64_t player) {
  // The list is keyed by aircraft, so finding a pilot means walking it; with two entries for him
  // the lowest key wins.
  for (const auto& [row, claim] : team.pilots) {
    if (claim.id == player) return row;
  }
  return std::nullopt;
}

std::optional<float> nearest_follower(const bots::Team& team, uint64_t leader, bots::Vec3 position,
                                      std::span<const sim::PlayerView> views) {
  const auto squad = std::find_if(team.squads.begin(), team.squads.end(),
                                  [&](const bots::Squad& s) { return s.leader == leader; });
  if (squad == team.squads.end()) return std::nullopt;
  std::optional<float> best;
  for (const sim::PlayerView& v : views) {
    // Squad members in vehicles or absent from `views` do not count, so a squad can yield no
    // distance at all.
    if (v.in_vehicle || !contains(squad->members, v.player.value)) continue;
    const float d = flat_distance(position, v.position);
    if (!best || total_less(d, *best)) best = d;
  }
  return best;
}

std::array<uint64_t, RIDE_VEHICLE_SLOTS> ride_vehicles(const bots::Team& team, uint64_t player) {
  std::array<uint64_t, RIDE_VEHICLE_SLOTS> slots{};
  slots.fill(bots::EMPTY_SLOT);
  size_t n = 0;
  for (const bots::Squad& s : team.squads) {
    for (const squad::Ride& ride : s.rides) {
      // Tested before each write, so a ninth matching ride is left out instead of running past the
      // array.
      if (n == slots.size()) return slots;
      const bool rides = std::any_of(ride.riders.begin(), ride.riders.end(),
                                     [&](const auto& r) { return r.first == player; });
      if (ride.driver == player || rides) slots[n++] = ride.vehicle;
    }
  }
  return slots;
}

}  // namespace team
