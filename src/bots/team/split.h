// The side's split over the flags: at every think each squad (a unit) is sent urgently to an own flag being
// taken, to defend an own flag with enemies near, to guard the front flag, or to one of a few weighted targets.
// Phases hand out only units no earlier phase took; the result is a pure function of the inputs, one assignment
// per unit in unit order. Lists live in a scratch record the caller keeps, so a split run again allocates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bots/params/params.h"
#include "bots/plans/records.h"
#include "bots/plans/split_keys.h"

namespace split {

inline constexpr double URGENT_SEEN_S = 6.0;     // a sighting this recent on an own flag calls for help
inline constexpr float URGENT_REACH_M = 15.0f;   // ... within the capture radius plus this
inline constexpr double LOST_URGENT_S = 25.0;    // a flag lost this recently and held by nobody is urgent
inline constexpr float GUARD_MIN_SIDE = 6.0f;    // a side of fewer people leaves no guard
inline constexpr float BARRED_COST = 1000000.0f; // what a barred target adds to the share cost

// Everything the split reads, for one think.
struct SplitInput {
  double now = 0;
  std::span<const bots::FlagInfo> flags;            // in flag order; reachable bytes as team think leaves them
  std::span<const bots::VehicleRecord> vehicles;    // the side's usable vehicles
  int32_t team = 0;                                 // the side's team number
  std::span<const bots::Contact> contacts;          // the side's sightings
  std::span<const std::optional<double>> lost;      // per flag, when the side lost it
  std::span<const SplitUnit> units;
  uint64_t targets = 0;                             // number of attack targets; 0 chooses by rule
  bool guard = true;                                // leave a guard on the front flag
  const params::BotParams* params = nullptr;        // never null
};

// The split's lists, kept by the caller from think to think.
struct SplitScratch {
  std::vector<uint64_t> in_play;
  std::vector<uint64_t> own;
  std::vector<uint64_t> open;
  std::vector<uint64_t> enemy;
  std::vector<uint64_t> candidates;
  std::vector<uint64_t> free;
  std::vector<uint64_t> targets;
  std::vector<bots::Vec3> points;
  std::vector<float> weights;
  std::vector<float> quotas;
  std::vector<float> counts;
};

// The cost of sending a unit of `people` to a target `d` metres from its first position, the target holding
// `count` people of quota `quota`: ((d + over) - keep) + barred in 32-bit float, over = `quota_over_m` ×
// max((count + people) / quota - 1, 0), keep = `keep_flag_m` when the target is the unit's previous flag.
float share_cost(float d, float count, float people, float quota, bool previous, bool barred,
                 const params::BotParams& params);

// Whether the side's vehicles hold air transport: a sound helicopter or airship with its driver's seat and more
// than two seats free, or a sound plane with unrestricted weapons, its pilot's seat and another seat free.
bool air_transport(std::span<const bots::VehicleRecord> vehicles);

// One assignment per unit into `out` (cleared first), in unit order.
void split_team(const SplitInput& input, SplitScratch& scratch, std::vector<Assignment>& out);

}  // namespace split
