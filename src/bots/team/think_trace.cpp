// The trace lines of the think. Positions are cut toward zero to whole metres; optional values print as
// "Some(..)" and "None", lists in brackets, the ride plan as a map in braces.
#include "bots/team/think_trace.h"

#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "bots/plans/kinds.h"
#include "bots/plans/think_lists.h"

namespace think {

namespace {

using bots::Vec3;

// Appends in place, so the text keeps its room from think to think; the format string is checked
// against the argument types at compile time.
template <class... Args>
void put(std::string& out, fmt::format_string<Args...> format, Args&&... args) {
  fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
}

void put_point(std::string& out, Vec3 p) {
  put(out, "[{}, {}, {}]", whole_metres(p.x), whole_metres(p.y), whole_metres(p.z));
}

// Each line starts with its own head since the lines are written out one by one. The time is
// rounded, not cut: 12.6 prints as t=13.
void head(std::string& out, double now, int32_t team) { put(out, "t={:.0f} team {} ", now, team); }

// The reachable bytes are the input's own, without the sight correction the steps may have used.
void static_lines(std::string& out, double now, const bots::ThinkInput& input) {
  head(out, now, input.team);
  out += "flags [";
  for (size_t i = 0; i < input.flags.size(); ++i) {
    const bots::FlagInfo& f = input.flags[i];
    put(out, "{}({}, {}, {}, {})", i > 0 ? ", " : "", whole_metres(f.position.x), whole_metres(f.position.z),
        f.in_play, f.reachable);
  }
  out += "]\n";
  head(out, now, input.team);
  out += "vehicles [";
  for (size_t i = 0; i < input.vehicles.size(); ++i) {
    const bots::VehicleRecord& v = input.vehicles[i];
    put(out, "{}({}, {}, ", i > 0 ? ", " : "", v.row, v.seat_count);
    bots::print(out, v.kind);
    out += ", ";
    put_point(out, v.position);
    out += ')';
  }
  out += "]\n";
}

// Three lines: owners, squads and passengers, then presence. It reads the Team after the steps
// have run, so goals and riders are those just decided, while "alive" counts the input's mates.
void state_lines(std::string& out, const bots::Team& team, double now, const bots::ThinkInput& input) {
  head(out, now, input.team);
  put(out, "alive {} owners [", input.mates.size());
  for (size_t i = 0; i < team.flag_owners.size(); ++i) put(out, "{}{}", i > 0 ? ", " : "", team.flag_owners[i]);
  out += "] sq [";
  for (size_t i = 0; i < team.squads.size(); ++i) {
    const bots::Squad& squad = team.squads[i];
    put(out, "{}({}, {}, ", i > 0 ? ", " : "", squad.leader, squad.members.size());
    bots::print(out, squad.goal);
    out += ')';
  }
  out += "] pas {";
  bool first = true;
  for (const auto& [vehicle, riders] : team.passengers) {
    put(out, "{}{}: [", first ? "" : ", ", vehicle);
    for (size_t i = 0; i < riders.size(); ++i) put(out, "{}{}", i > 0 ? ", " : "", riders[i]);
    out += ']';
    first = false;
  }
  out += "}\n";
  head(out, now, input.team);
  out += "presence [";
  for (size_t i = 0; i < team.picture.presence.size(); ++i) {
    if (i > 0) out += ", ";
    // Rounded to tenths: 0.26 becomes 2.6, then 3, then 0.3.
    bots::print(out, std::round(team.picture.presence[i] * 10.0f) / 10.0f);
  }
  out += "]\n";
}

void avoid_list(std::string& out, const bots::Squad& squad) {
  out += '[';
  for (size_t i = 0; i < squad.avoid.size(); ++i) {
    put(out, "{}({}, ", i > 0 ? ", " : "", squad.avoid[i].flag);
    bots::print(out, squad.avoid[i].until);
    out += ')';
  }
  out += ']';
}

// A squad with nothing avoided and no trip, or only a single leg on foot, prints no line, which
// keeps the trace short. An avoided flag brings the line back even without a trip; the legs are
// then an empty list and the leg, target, vehicle and boarding time all print as None.
void trip_line(std::string& out, const bots::Squad& squad, const bots::ThinkInput& input) {
  const bool walking = squad.trip && squad.trip->legs.size() == 1 && !trip::rides(squad.trip->legs[0]);
  if (squad.avoid.empty() && (!squad.trip || walking)) return;
  put(out, "   trip {} [", squad.leader);
  if (squad.trip)
    for (size_t i = 0; i < squad.trip->legs.size(); ++i) {
      const trip::Leg& leg = squad.trip->legs[i];
      put(out, "{}(", i > 0 ? ", " : "");
      bots::print(out, trip::kind_of(leg).tag);
      out += ", ";
      // The vehicle field is read only for a leg that rides; a walking leg prints None instead of
      // whatever number the field holds.
      bots::print(out, trip::rides(leg) ? std::optional<uint64_t>(leg.vehicle) : std::nullopt);
      out += ')';
    }
  out += "] leg ";
  bots::print(out, squad.trip ? std::optional<uint64_t>(squad.trip->leg_index) : std::nullopt);
  out += " to ";
  // Null without a trip, and the target and vehicle parts below both test it before use.
  const trip::Leg* leg = squad.trip ? &trip::current_leg(*squad.trip) : nullptr;
  if (leg) {
    out += "Some(";
    put_point(out, leg->target);
    out += ')';
  } else {
    out += "None";
  }
  out += " vehicle at ";
  // Also null when the leg rides a vehicle that is no longer in the input's list, so None here can
  // mean a walk or a vehicle that is gone.
  const bots::VehicleRecord* v = leg && trip::rides(*leg) ? squad::vehicle_of(input.vehicles, leg->vehicle) : nullptr;
  if (v) {
    out += "Some(";
    put_point(out, v->position);
    out += ')';
  } else {
    out += "None";
  }
  out += " boarded ";
  if (squad.trip && squad.trip->boarded_at) {
    out += "Some(";
    bots::print(out, *squad.trip->boarded_at);
    out += ')';
  } else {
    out += "None";
  }
  out += " avoid ";
  avoid_list(out, squad);
  out += '\n';
}

// Prints one line for each ride the squad holds, whether or not its trip line was left out. A
// vehicle missing from the input still gets its line, with 255 in place of its kind.
void plan_lines(std::string& out, const bots::Squad& squad, const bots::ThinkInput& input) {
  for (const squad::Ride& ride : squad.rides) {
    const bots::VehicleRecord* v = squad::vehicle_of(input.vehicles, ride.vehicle);
    put(out, "   plan {} {} driver {} passengers [", ride.vehicle, v ? static_cast<unsigned>(v->kind) : 255u,
        ride.driver);
    for (size_t i = 0; i < ride.riders.size(); ++i)
      put(out, "{}({}, {})", i > 0 ? ", " : "", ride.riders[i].first, ride.riders[i].second);
    put(out, "] since {:.0f}\n", ride.since);
  }
}

void mate_lines(std::string& out, const bots::Team& team, const bots::ThinkInput& input) {
  for (const bots::Mate& mate : input.mates) {
    put(out, "   {} ", mate.player);
    put_point(out, mate.position);
    out += " veh ";
    bots::print(out, squad::seated(mate) ? std::optional<uint64_t>(mate.vehicle) : std::nullopt);
    out += ' ';
    // Looked up with find because indexing would add an empty order, and the Team is const here. A
    // mate without an order shows a dash in place of a role.
    const auto order = team.orders.find(mate.player);
    if (order == team.orders.end()) {
      out += '-';
    } else {
      bots::print(out, order->second.role);
    }
    out += '\n';
  }
}

}  // namespace

// Called once the steps are done. The flags and vehicles are printed only while static_traced_at
// is empty; it is then set at every traced think, so only whether it holds a value matters here.
// All trip lines come before all plan lines, hence two passes over the squads, and both kinds name
// the squad or vehicle by number rather than by position in the list.
void trace_think(std::string& out, bots::Team& team, double now, const bots::ThinkInput& input) {
  if (!team.static_traced_at) static_lines(out, now, input);
  team.static_traced_at = now;
  state_lines(out, team, now, input);
  for (const bots::Squad& squad : team.squads) trip_line(out, squad, input);
  for (const bots::Squad& squad : team.squads) plan_lines(out, squad, input);
  mate_lines(out, team, input);
}

}  // namespace think
