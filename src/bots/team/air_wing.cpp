// The air wing's steps in order: the vehicles squads use, the pruned assignments, the quota, the candidates, the
// offers and the pilots' orders. The nearest pilot compares distances under the total order of floats, the lower
// player id on equal distances.
#include "bots/team/air_wing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "base/list_room.h"
#include "bots/plans/kinds.h"
#include "bots/plans/think_lists.h"

namespace think {

namespace {

using bots::Mate;
using bots::Vec3;
using bots::VehicleRecord;

void vehicles_squads_use(const bots::Team& team, WingScratch& s) {
  s.nodes.empty(s.trip_vehicles);
  s.nodes.empty(s.plan_vehicles);
  for (const bots::Squad& squad : team.squads) {
    if (squad.trip) {
      const trip::Leg& leg = trip::current_leg(*squad.trip);
      if (trip::rides(leg)) s.nodes.insert(s.trip_vehicles, leg.vehicle);
    }
    for (const squad::Ride& ride : squad.rides) s.nodes.insert(s.plan_vehicles, ride.vehicle);
  }
}

bool piloting_another(const team::Claims& pilots, uint64_t player) {
  for (const auto& [aircraft, claim] : pilots)
    if (claim.id == player) return true;
  return false;
}

bool may_fly(const bots::Team& team, const Mate& mate, const VehicleRecord& a, const bots::WorldView& world) {
  if (squad::seated(mate) || !team.kits.contains(mate.player) || team.retasked.contains(mate.player)) return false;
  const float reach = a.on_water != 0 ? WING_WATER_M : WING_LAND_M;
  if (!(split::ground_distance(mate.position, a.position) < reach)) return false;
  const auto order = team.orders.find(mate.player);
  if (order == team.orders.end() || order->second.role.tag != bots::RoleTag::Follow) return false;
  if (piloting_another(team.pilots, mate.player)) return false;
  switch (world.nav_connected(mate.position, a.position, a.size + WING_REACH_M)) {
    case bots::Connected::Yes: return true;
    case bots::Connected::No: return false;
    case bots::Connected::CannotTell: return std::fabs(mate.position.y - a.position.y) < WING_CLIMB_M;
  }
  return false;
}

const Mate* nearest_pilot(const bots::Team& team, const ThinkView& input, const VehicleRecord& a,
                          const bots::WorldView& world) {
  const Mate* best = nullptr;
  for (const Mate& mate : input.mates) {
    if (!may_fly(team, mate, a, world)) continue;
    if (!best || nearer_unit(a, mate, *best) == std::strong_ordering::less) best = &mate;
  }
  return best;
}

void trace_offer(std::string& out, const bots::Team& team, double now, const ThinkView& input,
                 const VehicleRecord& a, const Mate* pilot, WingScratch& s) {
  foot_near_aircraft(
      std::span<const Mate>(input.mates), a,
      [&](uint64_t player) -> std::optional<bots::Role> {
        const auto order = team.orders.find(player);
        if (order == team.orders.end()) return std::nullopt;
        return order->second.role;
      },
      s.near);
  fmt::format_to(std::back_inserter(out), "t={:.0f} team {} wing: aircraft ", now, input.team);
  bots::print(out, a.kind);
  fmt::format_to(std::back_inserter(out), " {} at [{}, {}, {}] -> ", a.row, whole_metres(a.position.x),
                 whole_metres(a.position.y), whole_metres(a.position.z));
  bots::print(out, pilot ? std::optional<uint64_t>(pilot->player) : std::nullopt);
  out += "; on foot near [";
  for (size_t n = 0; n < s.near.size(); ++n) {
    if (n > 0) out += ", ";
    fmt::format_to(std::back_inserter(out), "({}, {}, ", s.near[n].player, s.near[n].metres);
    bots::print(out, s.near[n].role);
    out += ')';
  }
  out += "]\n";
}

}  // namespace

void air_wing(bots::Team& team, double now, const ThinkView& input, const bots::WorldView& world,
              WingScratch& s, std::string* trace) {
  base::ensure_room(s.candidates, input.vehicles.size());  // room to spare: vehicles come and go
  // An aircraft has at most one pilot assignment: a think that assigns more aircraft at once than any before takes
  // no nodes of its own. The stock has room to spare, as the lists have.
  s.claims.stock(std::bit_ceil(std::max(input.vehicles.size(), base::MIN_LIST_ROOM)));
  vehicles_squads_use(team, s);
  // The assignments that ended leave their nodes to the pool, which the new ones below take.
  for (auto it = team.pilots.begin(); it != team.pilots.end();) {
    const auto next = std::next(it);
    if (!aircraft_claim_holds(it->first, it->second, input.mates, input.vehicles, now, team.kits))
      s.claims.nodes.push_back(team.pilots.extract(it));
    it = next;
  }

  uint64_t with_kits = 0;
  for (const Mate& mate : input.mates)
    if (team.kits.contains(mate.player)) ++with_kits;
  team.pilot_quota = (with_kits + MEMBERS_PER_AIRCRAFT - 1) / MEMBERS_PER_AIRCRAFT;

  wing_candidates(input.vehicles, world, s.trip_vehicles, s.plan_vehicles, team.pilots, s.candidates);
  team.unmanned_aircraft.clear();
  for (const VehicleRecord* a : s.candidates) {
    if (team.pilots.size() >= team.pilot_quota) break;
    const Mate* pilot = nearest_pilot(team, input, *a, world);
    if (trace) trace_offer(*trace, team, now, input, *a, pilot, s);
    if (!pilot) {
      team.unmanned_aircraft.emplace_back(a->row, a->position);
      continue;
    }
    const double d = split::ground_distance(pilot->position, a->position);
    s.claims.insert(team.pilots, a->row)->second = team::Claim{.id = pilot->player, .time = now + WING_BOARD_S + d / WING_WALK_M_PER_S};
  }
  for (const auto& [aircraft, claim] : team.pilots) {
    const auto order = team.orders.find(claim.id);
    if (order != team.orders.end()) order->second.role = bots::Role{.tag = bots::RoleTag::Drive, .id = aircraft};
  }
}

}  // namespace think
