// Stand-ins for the move step's records until the move step lands (it owns them in bots/individual/moves): the
// member's orders, the context the member tick hands the step, and the step's state, marks and slot bytes, with the
// move step's names and fields so that the swap is a change of include.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "bots/body/path_graph.h"
#include "bots/plans/order_kinds.h"
#include "sim/vectors.h"

namespace bots {

// What a side tells one member: its place in its squad or vehicle, where it is sent and its kit index.
struct Orders {
  Role role{};
  Goal goal = point_goal(0, 0);
  uint64_t kit = 0;

  bool operator==(const Orders&) const = default;
};

}  // namespace bots

namespace moves {

inline constexpr uint64_t NO_ROW = UINT64_MAX;    // an empty slot of `ride_vehicles`
inline constexpr uint64_t PLAYER_SET_SIZE = 128;  // players 0 to 127 fit a `PlayerSet`

// A set of player indices 0 to 127; a higher index is never a member.
struct PlayerSet {
  std::array<uint64_t, 2> bits{};

  bool has(uint64_t player) const {
    return player < PLAYER_SET_SIZE && ((bits[player / 64] >> (player % 64)) & 1u) != 0;
  }
  void add(uint64_t player) {
    if (player < PLAYER_SET_SIZE) bits[player / 64] |= uint64_t{1} << (player % 64);
  }
  bool operator==(const PlayerSet&) const = default;
};

struct AirContact {
  uint64_t player = 0;
  sim::Vec3 goal{};
  bool operator==(const AirContact&) const = default;
};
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

inline constexpr size_t RIDE_SLOTS = 30;
inline constexpr size_t RIDE_CLAIMS = 8;
inline constexpr size_t DEATH_SPOTS = 4;

struct StepContext {
  std::optional<AirContact> air_contact;
  std::optional<uint64_t> medic_answer;
  std::optional<uint64_t> repair_answer;
  uint64_t leg_in_vehicle = 0;
  uint64_t leg_vehicle = 0;
  std::optional<uint64_t> aircraft;
  bots::Orders orders;
  std::array<std::optional<body::GroundPoint>, DEATH_SPOTS> death_spots{};
  std::optional<sim::Vec3> ground_target;
  std::optional<sim::Vec3> bomb_target;
  std::optional<HotCell> hot_cell;
  std::optional<sim::Vec3> landing_1;
  std::optional<sim::Vec3> landing_2;
  std::optional<ParkedVehicle> parked;
  PlayerSet medics;
  PlayerSet engineers;
  std::array<uint64_t, RIDE_SLOTS> ride_vehicles = [] {
    std::array<uint64_t, RIDE_SLOTS> slots{};
    slots.fill(NO_ROW);
    return slots;
  }();
  std::optional<float> follower;
  std::optional<ParkedChoice> parked_choice;
  uint64_t passengers = 0;
  std::optional<SpareRecord> spare;
  uint8_t retasked = 0;
  uint8_t gathered = 0;
  uint8_t medic_for_guest = 0;
  uint8_t reserved = 0;

  bool operator==(const StepContext&) const = default;
};

// The step's own state and marks; empty until the move step lands.
struct MoveState {};
struct StepMarks {};

inline constexpr uint8_t POSTURE_NONE = 255;

// The bytes the step reports to its member tick: the slot becomes the member's flag slot.
struct SlotState {
  uint8_t slot = POSTURE_NONE;
  uint8_t second = 255;
  uint8_t code = 9;
};

}  // namespace moves
