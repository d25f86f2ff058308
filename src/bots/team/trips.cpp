// Squad trips, squad by squad: the squad's timed lists pruned, the decision to plan, the progress watch of the
// current leg and the answer to a failure. The planners are the trip module's; this file only decides when to ask
// them and what to keep of their answers.
#include "bots/team/trips.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/list_room.h"
#include "bots/body/walker.h"

#include "bots/plans/kinds.h"
#include "bots/plans/split_keys.h"
#include "bots/plans/think_lists.h"
#include "bots/plans/transport.h"

namespace think {

namespace {

using bots::Squad;
using bots::Vec3;
using trip::TravelKind;
using trip::Trip;

constexpr uint32_t TRIP_SWITCH = 3;  // the team switch the planner is handed

struct TripCall {
  bots::Team& team;
  double now;
  const ThinkView& input;
  const bots::WorldView& world;
  TripScratch& s;
  std::string* trace;
};

bool single_walk(const Trip& t) { return t.legs.size() == 1 && !trip::rides(t.legs[0]); }

// The leader, or else a member, sits in the vehicle.
bool aboard(const Squad& squad, std::span<const bots::Mate> mates, uint64_t vehicle) {
  if (squad::seated_in(mates, squad.leader, vehicle)) return true;
  return std::any_of(squad.members.begin(), squad.members.end(),
                     [&](uint64_t m) { return squad::seated_in(mates, m, vehicle); });
}

// A current Boat or Air leg of mode 2 whose vehicle the squad sits in.
bool on_board(const Squad& squad, std::span<const bots::Mate> mates) {
  if (!squad.trip) return false;
  const trip::Leg& leg = trip::current_leg(*squad.trip);
  return trip::rides(leg) && static_cast<uint32_t>(leg.mode) == 2 && aboard(squad, mates, leg.vehicle);
}

std::optional<Trip> plan_from_foot(const Squad& squad, size_t self, uint64_t flag, const bots::Mate& leader,
                                   const TripCall& c) {
  trip::vehicles_of_others(std::span<const Squad>(c.team.squads), self, c.s.taken);
  const trip::TripQuery query{.goal = c.input.flags[flag],
                              .vehicles = c.input.vehicles,
                              .taken = c.s.taken,
                              .failures = squad.failures,
                              .reports = c.s.reports,
                              .now = c.now,
                              .flag = flag,
                              .start = leader.position,
                              .air_competes = c.team.team_switches[TRIP_SWITCH]};
  return trip::choose_legs(query, c.world);
}

// Planning anew; a flag nothing can be planned toward is avoided for a while.
void plan_anew(Squad& squad, size_t self, uint64_t flag, const bots::Mate& leader, const TripCall& c) {
  if (!squad::seated(leader)) {
    squad.trip = plan_from_foot(squad, self, flag, leader, c);
  } else {
    const bool walk_failed = std::any_of(squad.failures.begin(), squad.failures.end(), [&](const trip::Failure& f) {
      return f.flag == flag && f.travel == TravelKind::Ground;
    });
    if (walk_failed) {
      squad.trip.reset();
    } else {
      squad.trip = trip::new_trip(flag, leader.position, c.now);
    }
  }
  if (squad.trip) return;
  forget_given_up(squad.avoid, flag);
  squad.avoid.push_back({.flag = flag, .until = c.now + FAILURE_S});
}

void decide(Squad& squad, size_t self, uint64_t flag, const bots::Mate& leader, const TripCall& c) {
  if (!squad.trip || squad.trip->target != flag) {
    if (squad.trip && on_board(squad, c.input.mates)) {
      squad.trip->target = flag;
      return;
    }
    plan_anew(squad, self, flag, leader, c);
    return;
  }
  if (single_walk(*squad.trip) && !squad::seated(leader)) {
    std::optional<Trip> better = plan_from_foot(squad, self, flag, leader, c);
    if (better && !single_walk(*better)) squad.trip = *better;
  }
}

void print_point(std::string& out, Vec3 p) {
  fmt::format_to(std::back_inserter(out), "[{}, {}, {}]", whole_metres(p.x), whole_metres(p.y), whole_metres(p.z));
}

// Moves the landing point of a boarded air leg of mode 1 once, away from an enemy near it.
void move_landing(Squad& squad, uint64_t flag, trip::Leg& leg, const bots::VehicleRecord& v, const TripCall& c) {
  Trip& t = *squad.trip;
  if (leg.travel != TravelKind::Air || static_cast<uint32_t>(leg.mode) != 1 || t.landing_moved) return;
  if (c.input.flags[flag].reachable == 0) return;
  if (!(split::ground_distance(v.position, leg.target) < LANDING_WATCH_M)) return;
  const bool enemy = std::any_of(c.s.reports.begin(), c.s.reports.end(), [&](Vec3 r) {
    return split::ground_distance(r, leg.target) < LANDING_ENEMY_M;
  });
  if (!enemy) return;
  t.landing_moved = true;
  const Vec3 old = leg.target;
  leg.target = trip::landing_point(c.input.flags[flag].position, v.position, c.s.reports, c.world);
  if (!c.trace) return;
  fmt::format_to(std::back_inserter(*c.trace), "t={:.0f} team {} squad {} lands elsewhere: ", c.now, c.input.team,
                 squad.leader);
  print_point(*c.trace, old);
  *c.trace += " -> ";
  print_point(*c.trace, leg.target);
  *c.trace += '\n';
}

bool threat_near(const bots::Team& team, double now, Vec3 leader) {
  return std::any_of(team.contacts.begin(), team.contacts.end(), [&](const bots::Contact& contact) {
    return now - contact.time < team.params.report_s &&
           split::ground_distance(contact.position, leader) < THREAT_NEAR_M;
  });
}

// Whether the squad sits in its leg's vehicle. A boat is the leader's to steer (the squad step makes him its
// driver), so a boat leg is boarded only once he sits in it: a member alone in the boat goes nowhere, and the
// leader still on his way to it is watched as a squad waiting to board.
bool leg_boarded(const Squad& squad, std::span<const bots::Mate> mates, const trip::Leg& leg) {
  if (!trip::rides(leg)) return false;
  if (leg.travel == TravelKind::Boat) return squad::seated_in(mates, squad.leader, leg.vehicle);
  return aboard(squad, mates, leg.vehicle);
}

// A leader on foot swims as the walker's bodies do.
bool swims(const bots::Mate& leader, const bots::WorldView& world) {
  return !squad::seated(leader) && leader.position.y < world.water_level() - walker::SWIMMER_BELOW_M;
}

void watch(Squad& squad, size_t self, uint64_t flag, const bots::Mate& leader, const TripCall& c) {
  Trip& t = *squad.trip;
  if (t.legs.empty()) return;
  const size_t index = std::min<uint64_t>(t.leg_index, t.legs.size() - 1);
  trip::Leg& leg = t.legs[index];
  const bots::VehicleRecord* v = trip::rides(leg) ? squad::vehicle_of(c.input.vehicles, leg.vehicle) : nullptr;
  const bool usable = v && v->health > 0.0f;
  const bool in_it = leg_boarded(squad, c.input.mates, leg);
  if (usable && in_it) move_landing(squad, flag, leg, *v, c);
  const trip::Leg failed_leg = leg;
  const trip::TripWatch w{.vehicle_alive = usable,
                          .vehicle_pos = usable ? v->position : Vec3{},
                          .now = c.now,
                          .leader = squad.leader,
                          .leader_pos = leader.position,
                          .vehicle_ground = usable ? c.world.ground(v->position.x, v->position.z) : -bots::MAX_FLOAT,
                          .aboard = in_it,
                          .leader_swims = swims(leader, c.world),
                          .enemy_near = threat_near(c.team, c.now, leader.position),
                          .holds_vehicle = !squad.rides.empty()};
  const std::optional<TravelKind> failed = trip::plan_trip(t, w);
  if (!failed) return;
  if (c.trace) {
    leg_heads(t, c.s.legs);
    fmt::format_to(std::back_inserter(*c.trace), "t={:.0f} team {} squad {} trip to {} failed: {} leg {} of {}\n",
                   c.now, c.input.team, squad.leader, flag, trip::name(*failed), t.leg_index,
                   trip::text(std::span<const trip::LegKind>(c.s.legs)));
  }
  if (*failed == TravelKind::Ground && !squad::seated(leader)) team::note_foot_failure(c.team, squad.leader, c.now);
  if (trip::rides(failed_leg))
    std::erase_if(squad.rides, [&](const squad::Ride& r) { return r.vehicle == failed_leg.vehicle; });
  squad.failures.push_back({.flag = flag, .until = c.now + FAILURE_S, .travel = *failed});
  plan_anew(squad, self, flag, leader, c);
}

}  // namespace

void squad_trips(bots::Team& team, double now, const ThinkView& input, const bots::WorldView& world,
                 TripScratch& scratch, std::string* trace) {
  scratch.reports.reserve(team.contacts.size());
  scratch.taken.reserve(team.squads.size());
  // The squads' failure lists take their room here, before their first failure: a failure for each flag and way
  // of travel, a flag given up for each flag, and a failed walk for every player as a leader.
  const size_t travels = static_cast<size_t>(TravelKind::Air) + 1;
  base::ensure_room(team.foot_failures, input.mates.size());
  recent_report_points(team.contacts, now, team.params.report_s, scratch.reports);
  const TripCall c{.team = team, .now = now, .input = input, .world = world, .s = scratch, .trace = trace};
  for (size_t self = 0; self < team.squads.size(); ++self) {
    Squad& squad = team.squads[self];
    base::ensure_room(squad.failures, travels * input.flags.size());
    base::ensure_room(squad.avoid, input.flags.size());
    std::erase_if(squad.failures, [&](const trip::Failure& f) { return !(f.until > now); });
    std::erase_if(squad.avoid, [&](const squad::Avoid& a) { return !(a.until > now); });
    const bots::Mate* leader = squad::present(input.mates, squad.leader);
    const std::optional<uint64_t> flag = bots::goal_flag(squad.goal);
    if (!leader || !flag) {
      squad.trip.reset();
      continue;
    }
    if (*flag >= input.flags.size()) continue;
    const bots::Mate leader_mate = *leader;
    decide(squad, self, *flag, leader_mate, c);
    if (squad.trip) watch(squad, self, *flag, leader_mate, c);
  }
}

}  // namespace think
