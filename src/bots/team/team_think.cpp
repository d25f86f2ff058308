// Team think's thirteen steps in order. Every list it indexes is sized from the flags and squads it holds at that
// moment; the per-flag lists are rebuilt only when the number of flags changes. Sets and the ride plan are rebuilt
// through node pools, so a think that finds what the last one found allocates nothing.
#include "bots/team/team_think.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/list_room.h"
#include "bots/team/air_wing.h"
#include "bots/team/picture_flags.h"
#include "bots/team/split.h"
#include "bots/team/squad_step.h"
#include "bots/team/squads.h"
#include "bots/team/think_trace.h"
#include "bots/team/trips.h"
#include "sim/env_switches.h"

namespace think {

namespace {

using bots::Squad;
using bots::Team;
using bots::Vec3;

// Height counts here, unlike a distance over the ground: a mate 3 m aside and 4 m above a flag is
// 5 m from it.
float space_distance(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Must run before note_owners. When the number of flags changes, the owners are taken as they
// stand now, so the change itself is never read as a lost flag, and earlier loss times and visits
// are dropped. A visited mark stays once set: a mate who stood at most the radius away, the edge
// included, leaves it there until the next rebuild.
void keep_flags(Team& team, const bots::ThinkInput& input) {
  const size_t n = input.flags.size();
  if (team.flag_owners.size() != n) {
    team.flag_owners.clear();
    for (const bots::FlagInfo& flag : input.flags) team.flag_owners.push_back(flag.owner);
    team.flag_lost_at.assign(n, std::nullopt);
    team.flag_visited.assign(n, 0);
  }
  // The three lists are rebuilt together, so they have n entries each; the bounds only guard a Team set up
  // otherwise.
  for (size_t i = 0; i < n && i < team.flag_visited.size(); ++i)
    for (const bots::Mate& mate : input.mates)
      if (space_distance(mate.position, input.flags[i].position) <= input.flags[i].radius)
        team.flag_visited[i] |= 1;
}

// The flags the steps read: a flag one of the side stood in counts as reachable.
std::span<const bots::FlagInfo> sighted_flags(Team& team, const bots::ThinkInput& input) {
  const size_t n = std::min(input.flags.size(), team.flag_visited.size());
  bool correct = false;
  for (size_t i = 0; i < n; ++i)
    if (team.flag_visited[i] == 1 && input.flags[i].reachable == 0) correct = true;
  // With nothing to correct the input's own span is returned and no copy is made. Otherwise the
  // span points into the Team's scratch, which the next correction refills, so it must not be kept
  // beyond this think.
  if (!correct) return input.flags;
  std::vector<bots::FlagInfo>& flags = team.think_scratch.flags;
  flags.assign(input.flags.begin(), input.flags.end());
  for (size_t i = 0; i < n; ++i) flags[i].reachable |= team.flag_visited[i];
  return flags;
}

// Compares the owners of the last think with the input's. If the side is 1 and a flag goes from 1
// to 2, its loss time becomes now; the next think finds 2 on both sides and leaves that time
// alone. Winning the flag back does not clear it.
void note_owners(Team& team, double now, const bots::ThinkInput& input) {
  for (size_t i = 0; i < input.flags.size() && i < team.flag_owners.size(); ++i) {
    if (team.flag_owners[i] == input.team && input.flags[i].owner != input.team && i < team.flag_lost_at.size())
      team.flag_lost_at[i] = now;
    team.flag_owners[i] = input.flags[i].owner;
  }
}

// Units match squads by index, and apply_split relies on that to hand the answers back. Units are
// refilled in place so that their lists keep their room.
void build_units(const Team& team, double now, const ThinkView& view, std::vector<split::SplitUnit>& units) {
  units.resize(team.squads.size());
  for (size_t s = 0; s < team.squads.size(); ++s) {
    const Squad& squad = team.squads[s];
    split::SplitUnit& unit = units[s];
    unit.prev_flag = bots::goal_flag(squad.goal);
    unit.positions.clear();
    if (const bots::Mate* leader = squad::present(view.mates, squad.leader)) unit.positions.push_back(leader->position);
    // The leader, if present, comes first, and is skipped here so that a member list naming him
    // too does not count him twice. Absent players add no position, so a unit can end up with
    // none.
    for (uint64_t m : squad.members)
      if (m != squad.leader)
        if (const bots::Mate* mate = squad::present(view.mates, m)) unit.positions.push_back(mate->position);
    unit.barred.clear();
    base::ensure_room(unit.barred, view.flags.size());  // a squad may come to avoid every flag
    for (const squad::Avoid& avoid : squad.avoid)
      if (avoid.until > now) unit.barred.push_back(avoid.flag);
  }
}

// A squad on board toward an enemy flag in play keeps that flag.
std::optional<uint64_t> kept_target(const Squad& squad, const ThinkView& view) {
  if (!squad.trip) return std::nullopt;
  const trip::Leg& leg = trip::current_leg(*squad.trip);
  if (!trip::rides(leg) || static_cast<uint32_t>(leg.mode) != 2) return std::nullopt;
  const bool aboard = squad::seated_in(view.mates, squad.leader, leg.vehicle) ||
                      std::any_of(squad.members.begin(), squad.members.end(),
                                  [&](uint64_t m) { return squad::seated_in(view.mates, m, leg.vehicle); });
  const uint64_t target = squad.trip->target;
  // The target was stored by an earlier think and the flags may have become fewer since, so it is
  // checked before it indexes the list.
  if (!aboard || target >= view.flags.size()) return std::nullopt;
  const bots::FlagInfo& flag = view.flags[target];
  // Once the side owns the flag, or it leaves play, the squad is free to take the split's flag
  // again.
  if (flag.in_play != 1 || flag.owner == view.team) return std::nullopt;
  return target;
}

void apply_split(Team& team, const ThinkView& view) {
  ThinkScratch& s = team.think_scratch;
  const size_t pairs = std::min(team.squads.size(), s.assignments.size());
  for (size_t i = 0; i < pairs; ++i) {
    const split::Assignment& a = s.assignments[i];
    // A squad the split gave nothing keeps the goal it had.
    if (a.kind == split::AssignmentKind::None) continue;
    Squad& squad = team.squads[i];
    // A kept target overrides even an urgent assignment, and the squad is then not marked as
    // retasked, since its goal was not changed by the split.
    if (const std::optional<uint64_t> kept = kept_target(squad, view)) {
      squad.goal = bots::flag_goal(*kept);
      continue;
    }
    squad.goal = bots::flag_goal(a.flag);
    if (a.kind != split::AssignmentKind::Urgent) continue;
    if (squad::present(view.mates, squad.leader)) s.set_nodes.insert(team.retasked, squad.leader);
    for (uint64_t m : squad.members)
      if (squad::present(view.mates, m)) s.set_nodes.insert(team.retasked, m);
  }
}

// Needs the retasked set that apply_split has filled: a leader just sent elsewhere does not count
// as gathered. Both he and the member near him must be on foot, and a member at exactly
// GATHER_LEADER_M is too far.
void gather_leaders(Team& team, const ThinkView& view) {
  for (const Squad& squad : team.squads) {
    const bots::Mate* leader = squad::present(view.mates, squad.leader);
    if (!leader || squad::seated(*leader) || team.retasked.contains(squad.leader)) continue;
    const bool near = std::any_of(squad.members.begin(), squad.members.end(), [&](uint64_t m) {
      const bots::Mate* mate = squad::present(view.mates, m);
      return mate && !squad::seated(*mate) && split::ground_distance(mate->position, leader->position) < GATHER_LEADER_M;
    });
    if (near) team.think_scratch.set_nodes.insert(team.gathered_leaders, squad.leader);
  }
}

// The order matters: regroup settles who is in which squad before the units are built, the split's
// goals must be in place before the trips are planned toward them, and the squad step comes last
// because it works from squads whose goals and trips are settled.
void squad_path(Team& team, double now, const ThinkView& view, const bots::WorldView& world, std::string* trace) {
  ThinkScratch& s = team.think_scratch;
  squads::regroup(team.squads, view, team.shape.size, s.regroup);
  build_units(team, now, view, s.units);
  split::split_team({.now = now, .flags = view.flags, .vehicles = view.vehicles, .team = view.team,
                     .contacts = team.contacts, .lost = team.flag_lost_at, .units = s.units,
                     .targets = team.shape.targets, .guard = team.shape.guard, .params = &team.params},
                    s.split, s.assignments);
  apply_split(team, view);
  squad_trips(team, now, view, world, s.trips, trace);
  gather_leaders(team, view);
  squad::update(team.squads, view, now, team.shape, s.orders, team.passengers, s.step);
  // Orders are merged, not replaced as a whole: a player without a new one keeps his last.
  for (const auto& [player, orders] : s.orders) team.orders[player] = orders;
}

// Each line to standard error as one write.
void write_lines(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The newline belongs to its line; a last line without one runs to the end of the text.
    end = end == std::string::npos ? text.size() : end + 1;
    (void)std::fwrite(text.data() + start, 1, end - start, stderr);
    start = end;
  }
  (void)std::fflush(stderr);
}

}  // namespace

// The view holds spans, not copies, so the input must outlive it.
ThinkView view_of(const bots::ThinkInput& input) {
  return ThinkView{.mates = input.mates, .flags = input.flags, .vehicles = input.vehicles, .team = input.team};
}

void team_think(Team& team, double now, const bots::ThinkInput& input, const bots::WorldView& world) {
  team_think(team, now, input, world, sim::env_switches().bots_trace);
}

void team_think(Team& team, double now, const bots::ThinkInput& input, const bots::WorldView& world, bool trace) {
  ThinkScratch& s = team.think_scratch;
  // A null text means no tracing, and the steps test it before they write. The string lives in the
  // scratch, so clearing it keeps its room.
  std::string* text = trace ? &s.trace : nullptr;
  if (text) text->clear();

  team.next_think = now + team.params.split_period_s;
  const double forget_s = 3 * team.params.report_s;
  // Written as a negated less-than, so a contact of exactly the limit's age goes, as does one
  // whose time is not a number. With report_s at 10, contacts are dropped from 30 s on.
  std::erase_if(team.contacts, [&](const bots::Contact& c) { return !(now - c.time < forget_s); });

  s.points.clear();
  for (const bots::FlagInfo& flag : input.flags) s.points.push_back(flag.position);
  picture::set_flags(team.picture, s.points);
  picture::decay(team.picture, now);

  keep_flags(team, input);
  ThinkView view = view_of(input);
  // Only the view gets the corrected flags; the picture, the owners and the trace read the input
  // as it came.
  if (team.team_switches[SIGHT_SWITCH]) view.flags = sighted_flags(team, input);
  note_owners(team, now, input);

  // Emptied whichever switches are on, so marks of an earlier think never linger when the squad
  // step is skipped. Emptying comes before stocking, so the nodes given back can serve again.
  s.set_nodes.empty(team.retasked);
  s.set_nodes.empty(team.gathered_leaders);
  // A mate is at most once in the two sets: a think that retasks or gathers more of them than any before takes
  // no nodes of its own.
  s.set_nodes.stock(input.mates.size());
  s.step.plan_nodes.empty(team.passengers);

  if (team.team_switches[SQUAD_SWITCH]) squad_path(team, now, view, world, text);
  if (team.team_switches[WING_SWITCH]) air_wing(team, now, view, world, s.wing, text);

  // Runs after the steps that write orders, because squad_path assigns whole records and would
  // overwrite a kit set earlier. Orders kept from earlier thinks are refreshed too, and a player
  // with no kit entry gets 0.
  for (auto& [player, orders] : team.orders) {
    const auto kit = team.kits.find(player);
    orders.kit = kit == team.kits.end() ? 0 : kit->second;
  }

  if (!text) return;
  // Appended after what the steps wrote, so a failed trip's line stands before the state that
  // resulted from it.
  trace_think(*text, team, now, input);
  write_lines(*text);
}

}  // namespace think
