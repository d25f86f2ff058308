// A squad's trip to a far flag: one or two legs, each on foot, by boat or by air, and the watch that team think
// runs on it at every think (`trip::plan_trip`): whether the current leg still makes progress, is over, or has
// failed. A trip's legs are an inline list of at most two, so planning and keeping trips allocates nothing; the
// leg index never passes the last leg, and `boarded_at` is set exactly while the squad rides the current leg.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "bots/plans/leg_kind.h"
#include "bots/plans/records.h"

namespace trip {

using bots::Vec3;

inline constexpr double NO_DEADLINE = std::numeric_limits<double>::infinity();

// How a leg is travelled by air, as the planner sets it.
enum class AirMode : uint32_t { None = 0, Rotor = 1, Plane = 2 };

struct Leg {
  TravelKind travel = TravelKind::Ground;  // any other value counts as Air
  uint64_t vehicle = 0;                    // the vehicle ridden; 0 for Ground
  AirMode mode = AirMode::None;            // 0 for Ground and Boat legs
  Vec3 target{};                           // where the leg ends
  double deadline = NO_DEADLINE;           // by when someone should be aboard [s]; none for Ground
};

// The legs of a trip in order, at most two, never empty once made.
struct Legs {
  static constexpr size_t CAPACITY = 2;
  std::array<Leg, CAPACITY> items{};
  uint8_t count = 0;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const Leg& operator[](size_t i) const { return items[i]; }
  Leg& operator[](size_t i) { return items[i]; }
  const Leg* begin() const { return items.data(); }
  const Leg* end() const { return items.data() + count; }
  // Appends a leg; a third is refused (false), as no planner makes one.
  bool push(const Leg& leg);
};

// Where and when progress was last seen, and under which leader.
struct Mark {
  double time = 0;
  Vec3 point{};
  uint64_t leader = 0;
};

struct Trip {
  Legs legs;
  uint64_t target = 0;                  // the destination flag's index
  uint64_t leg_index = 0;               // the current leg
  double leg_started_at = 0;            // when the current leg began [s]
  std::optional<double> boarded_at;     // set while the squad rides the current leg's vehicle: when it boarded
  bool landing_moved = false;           // the current air leg's landing point was moved away from enemies
  std::optional<Mark> mark;             // the progress mark
  uint8_t stalls = 0;                   // consecutive 15 s windows without 30 m of way on foot (wraps)
};

// A leg of the travel kind that failed toward a flag: that way is not planned again there until `until`.
struct Failure {
  uint64_t flag = 0;
  double until = 0;
  TravelKind travel = TravelKind::Ground;
};

// What team think sees of one squad before the watch.
struct TripWatch {
  bool vehicle_alive = false;  // the side's vehicles hold the current leg's vehicle with health above 0
  Vec3 vehicle_pos{};
  double now = 0;
  uint64_t leader = 0;
  Vec3 leader_pos{};
  float vehicle_ground = -bots::MAX_FLOAT;  // ground under the vehicle; the lowest float without it
  bool aboard = false;          // the squad sits in the leg's vehicle: the leader for a boat, else he or a member
  bool leader_swims = false;    // the leader on foot is in the water, off the ground
  bool enemy_near = false;      // a recent enemy report within 150 m of the leader
  bool holds_vehicle = false;   // the squad has rides
};

inline constexpr float ARRIVED_M = 100.0f;       // a leg within this of its target does not fail
inline constexpr float PROGRESS_M = 30.0f;       // way that counts as progress since the mark
inline constexpr float SWIM_PROGRESS_M = 10.0f;  // ... for a swimming leader, who makes some 20 m in a window
inline constexpr double WINDOW_S = 15.0;         // a progress window
inline constexpr double LANDED_AFTER_S = 30.0;   // an aircraft down this long after boarding away from the target
inline constexpr float LANDED_BELOW_M = 15.0f;   // ... and this low above the ground has landed
inline constexpr float CLOSING_M = 10.0f;        // a late squad must have come this much nearer its vehicle

// One Ground leg to the point: leg 0 began now, no mark, nothing boarded.
Trip new_trip(uint64_t flag, Vec3 point, double now);
// The leg at the leg index, or the last when the index is past the end; a default Ground leg for no legs.
const Leg& current_leg(const Trip& trip);
// The watch: none while the trip goes on, else the travel of the leg that failed or of the last leg once over.
std::optional<TravelKind> plan_trip(Trip& trip, const TripWatch& watch);

// Whether the leg rides a vehicle (Boat or Air).
inline bool rides(const Leg& leg) { return leg.travel != TravelKind::Ground; }
// The travel kind as the traces list the legs.
LegKind kind_of(const Leg& leg);

// The vehicles of the current non-Ground legs of every squad but `self`, in squad order, duplicates kept. A squad
// is anything with an optional `trip`.
template <class Squad>
void vehicles_of_others(std::span<const Squad> squads, size_t self, std::vector<uint64_t>& out) {
  out.clear();
  for (size_t s = 0; s < squads.size(); ++s) {
    if (s == self || !squads[s].trip) continue;
    const Leg& leg = current_leg(*squads[s].trip);
    if (rides(leg)) out.push_back(leg.vehicle);
  }
}

// The same over all squads, as a set.
template <class Squad>
void vehicles_in_use(std::span<const Squad> squads, std::set<uint64_t>& out) {
  out.clear();
  for (const Squad& squad : squads) {
    if (!squad.trip) continue;
    const Leg& leg = current_leg(*squad.trip);
    if (rides(leg)) out.insert(leg.vehicle);
  }
}

}  // namespace trip
