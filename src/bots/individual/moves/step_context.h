// What a side tells one of its members for one tick: the member's orders (`Orders`: role, goal, kit) and the
// record the member tick hands the move step beside the bot's view (`StepContext`). Built afresh every tick by the
// member tick after it has read the side's shared state; the move step only reads it. Optional fields are empty
// where the side has nothing to say; `ride_vehicles` holds NO_ROW (filters.h) in every slot it does not fill.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "bots/body/path_graph.h"
#include "bots/individual/moves/filters.h"
#include "bots/plans/order_kinds.h"
#include "sim/vectors.h"

namespace bots {

// What a side tells one member: its place in its squad or vehicle, where it is sent and its kit index. The side
// keeps one per member (by player index); the individual step reads it through `StepContext::orders`.
struct Orders {
  Role role{};                               // Follow names the leader; Drive and Passenger the crew's vehicle
  Goal goal = point_goal(0, 0);
  uint64_t kit = 0;

  bool operator==(const Orders&) const = default;
};

}  // namespace bots

namespace moves {

// A set of player indices 0 to 127 (the care rules' set); a higher index is never a member: test it with
// `has_player`, never with bitset::test, which throws past the end.
using PlayerSet = std::bitset<128>;
inline bool has_player(const PlayerSet& set, uint64_t player) { return player < set.size() && set[player]; }
// Sets the player's bit; an index of 128 or more is left out.
inline void add_player(PlayerSet& set, uint64_t player) {
  if (player < set.size()) set.set(player);
}

// An aircraft an air wing sends the member against: the enemy player and the point to fly to.
struct AirContact {
  uint64_t player = 0;
  sim::Vec3 goal{};
  bool operator==(const AirContact&) const = default;
};

// Records of side-level plans that no side code fills yet; they travel empty.
struct HotCell {
  bool operator==(const HotCell&) const = default;
};
struct ParkedVehicle {
  bool operator==(const ParkedVehicle&) const = default;
};
struct ParkedChoice {
  bool operator==(const ParkedChoice&) const = default;
};
struct SpareRecord {
  bool operator==(const SpareRecord&) const = default;
};

inline constexpr size_t RIDE_SLOTS = 30;     // slots of `ride_vehicles`
inline constexpr size_t RIDE_CLAIMS = 8;     // of them the side's ride claims fill at most the first eight
inline constexpr size_t DEATH_SPOTS = 4;

struct StepContext {
  std::optional<AirContact> air_contact;       // an aircraft to engage (the step's air engage order)
  std::optional<uint64_t> medic_answer;        // the player this medic answers: its heal request
  std::optional<uint64_t> repair_answer;       // the vehicle row this engineer answers: its repair request
  uint64_t leg_in_vehicle = 0;                 // 1 while the squad's trip travels by boat or air ...
  uint64_t leg_vehicle = 0;                    // ... in this vehicle: the step's first drive slot
  std::optional<uint64_t> aircraft;            // the aircraft the side gave the member to fly: its second slot
  bots::Orders orders;
  std::array<std::optional<body::GroundPoint>, DEATH_SPOTS> death_spots{};  // where mates died: avoid points
  std::optional<sim::Vec3> ground_target;      // for an aircraft's pilot: the air target without a bomb target
  std::optional<sim::Vec3> bomb_target;        // the air target of a pilot that carries bombs
  std::optional<HotCell> hot_cell;
  std::optional<sim::Vec3> landing_1;          // an air leg's landing point (mode 1)
  std::optional<sim::Vec3> landing_2;          // an air leg's destination flown over (mode 2): the plane route
  std::optional<ParkedVehicle> parked;
  PlayerSet medics;                            // mates on foot whose kit is a medic's
  PlayerSet engineers;                         // mates on foot whose kit is an engineer's
  std::array<uint64_t, RIDE_SLOTS> ride_vehicles = [] {
    std::array<uint64_t, RIDE_SLOTS> slots{};
    slots.fill(NO_ROW);
    return slots;
  }();                                         // the vehicles the side's rides claim for the member
  std::optional<float> follower;               // a tank driver's nearest follower: its stand-off distance [m]
  std::optional<ParkedChoice> parked_choice;
  uint64_t passengers = 0;                     // riders still to come aboard: the driver's drive-order word
  std::optional<SpareRecord> spare;
  uint8_t retasked = 0;                        // 1: sent to an urgent flag (the step's urgent byte)
  uint8_t gathered = 0;                        // 1: a leader with a squad mate near it (the step's covered byte)
  uint8_t medic_for_guest = 0;                 // 1: the answered patient is no member (the heal-requested byte)
  uint8_t reserved = 0;

  bool operator==(const StepContext&) const = default;
};

}  // namespace moves
