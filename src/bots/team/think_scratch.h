// What team think keeps in the side's `Team` from think to think so that a think allocates nothing once the side
// has settled: the split's, formation's, the squad step's, the trips' and the wing's lists, the corrected flags
// and the trace text; and `ThinkView`, the think input as the steps read it. Cleared between thinks, never freed.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bots/individual/moves/step_context.h"
#include "bots/plans/leg_kind.h"
#include "bots/plans/records.h"
#include "bots/plans/timed_maps.h"
#include "bots/plans/wing.h"
#include "bots/team/node_pool.h"
#include "bots/team/split.h"

namespace think {

// The think input as the steps read it: the side's mates by player id, the round's flags (reachable bytes as the
// sight correction leaves them), the vehicles the side may use, and the side's team number.
struct ThinkView {
  std::span<const bots::Mate> mates;
  std::span<const bots::FlagInfo> flags;
  std::span<const bots::VehicleRecord> vehicles;
  int32_t team = 0;
};

}  // namespace think

namespace squads {

// A member of the side in no squad, with his position.
struct FreeMate {
  uint64_t player = 0;
  bots::Vec3 position{};

  bool operator==(const FreeMate&) const = default;
};

struct RegroupScratch {
  std::vector<uint64_t> taken;  // every squad's leader and members, sorted
  std::vector<FreeMate> free;
};

}  // namespace squads

namespace squad {

using OrdersList = std::vector<std::pair<uint64_t, bots::Orders>>;  // a player's later order replaces his earlier
using RidePlan = std::map<uint64_t, std::vector<uint64_t>>;         // vehicle id -> riders boarding it

struct StepScratch {
  std::set<uint64_t> used;
  think::NodePool<std::set<uint64_t>> used_nodes;
  think::NodePool<RidePlan> plan_nodes;
  std::vector<uint64_t> followers;
  std::vector<uint64_t> walkers;
  std::vector<uint64_t> riders;
  std::vector<const bots::VehicleRecord*> candidates;
  // The rider lists of rides that ended, kept with their room for the rides made next.
  std::vector<std::vector<std::pair<uint64_t, uint64_t>>> rider_lists;
};

}  // namespace squad

namespace think {

struct TripScratch {
  std::vector<bots::Vec3> reports;  // recent enemy positions
  std::vector<uint64_t> taken;      // the vehicles other squads' current legs ride
  std::vector<trip::LegKind> legs;  // a failed trip's legs, for its trace line
};

struct WingScratch {
  std::set<uint64_t> trip_vehicles;
  std::set<uint64_t> plan_vehicles;
  NodePool<std::set<uint64_t>> nodes;
  NodePool<team::Claims> claims;  // the nodes of pilot assignments that ended, for the next ones
  std::vector<const bots::VehicleRecord*> candidates;
  std::vector<FootNear> near;
};

struct ThinkScratch {
  std::vector<bots::FlagInfo> flags;  // the input's flags with the sight correction
  std::vector<split::SplitUnit> units;
  std::vector<split::Assignment> assignments;
  split::SplitScratch split;
  squads::RegroupScratch regroup;
  squad::StepScratch step;
  squad::OrdersList orders;
  TripScratch trips;
  WingScratch wing;
  NodePool<std::set<uint64_t>> set_nodes;  // of `retasked` and `gathered_leaders`
  std::vector<bots::Vec3> points;         // the flags' positions for the picture
  std::string trace;
};

}  // namespace think
