// A pilot's targets on the ground, taken from the side's contacts rather than from what he sees: the bomb target
// (a low enemy vehicle, or enemy infantry at one of the side's flags being taken; pilots spread over the targets
// and keep theirs while it stays valid) and the ground target (the nearest enemy vehicle standing on land).
// Runs with the side's lock held; only `bomb_targets` changes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bots/team/team.h"
#include "world/world.h"

namespace team {

inline constexpr double AIR_CONTACT_S = 15.0;    // contacts older than this are no target
inline constexpr float LOW_OVER_LAND_M = 8.0f;   // a bomb target over land lies lower than this above it ...
inline constexpr float LOW_OVER_WATER_M = 25.0f; // ... over water (or off the terrain) lower than this
inline constexpr float INFANTRY_AT_FLAG_M = 40.0f;
inline constexpr float BOMB_REACH_M = 2500.0f;
inline constexpr float GROUND_REACH_M = 1500.0f;
inline constexpr float VEHICLE_BONUS_M = 500.0f;   // a vehicle counts so much nearer
inline constexpr float TAKEN_PENALTY_M = 1500.0f;  // a target another pilot has counts so much farther

struct BombTarget {
  uint64_t id = 0;
  bots::Vec3 position{};
  bool operator==(const BombTarget&) const = default;
};

// The member's bomb target, from the aircraft at `aircraft`; `capture_flags` are the positions of the side's flags
// under capture.
std::optional<BombTarget> bomb_target(bots::Team& team, double time, uint64_t player, bots::Vec3 aircraft,
                                      std::span<const bots::Vec3> capture_flags, const world::World& world);

// The score of one contact for the bomb target: its distance, less 500 m for a vehicle, plus 1500 m when another
// pilot has it already (not for one low on the water, which several may share).
float target_score(const bots::Team& team, const bots::Contact& contact, bots::Vec3 aircraft,
                   const world::World& world);

// The nearest enemy vehicle standing on land within 1500 m.
std::optional<bots::Vec3> ground_target(const bots::Team& team, double time, bots::Vec3 aircraft,
                                        const world::World& world);

}  // namespace team
