// The side's split into squads among the flags: its per-unit records, the distance keys it ranks by and the orders
// built on them. Keys compare under the total order of 32-bit floats (-0 before +0, NaN last) and every order ends
// with the smaller index, so an order is strict and total: it never depends on the sorting method or the input's
// order. Minima skip NaN distances, so a key is never NaN. Pure functions; nothing allocates.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bots/plans/records.h"

namespace split {

using bots::FlagInfo;
using bots::Vec3;

// One squad as the split sees it.
struct SplitUnit {
  std::optional<uint64_t> prev_flag;  // the flag the unit was going to before this split
  std::vector<Vec3> positions;        // its people, one each; the first is the reference (the leader's) position
  std::vector<uint64_t> barred;       // flags the unit must not be sent to in the share
};

enum class AssignmentKind : uint8_t { Sent = 0, Urgent = 1, None = 2 };

// The split's answer for one unit, at the same index.
struct Assignment {
  uint64_t flag = 0;  // not meaningful with kind None
  AssignmentKind kind = AssignmentKind::None;
};

inline constexpr float MAX_KEY = bots::MAX_FLOAT;

// The total order of 32-bit floats as a signed integer: the bit pattern, with the lower 31 bits inverted when the
// sign bit is set.
int32_t total_key(float value);
inline bool key_less(float a, float b) { return total_key(a) < total_key(b); }

float ground_distance(Vec3 p, Vec3 q);
// The smallest non-NaN ground distance from q to a point of the list; MAX_KEY when there is none. Eight lanes at a
// time, the rest one by one; equal to the plain minimum.
float min_distance(std::span<const Vec3> points, Vec3 q);

// From the unit's first position; MAX_KEY without positions (NaN only when a coordinate is).
float first_distance(const SplitUnit& unit, Vec3 q);
// From the nearest of the unit's positions; MAX_KEY without positions.
float nearest_distance(const SplitUnit& unit, Vec3 q);
// From q to the nearest of the listed flags; MAX_KEY for an empty list.
float flags_distance(std::span<const FlagInfo> flags, std::span<const uint64_t> listed, Vec3 q);
// From the unit's first position to the nearest of the listed flags; MAX_KEY for an empty list or no positions.
float first_to_flags(const SplitUnit& unit, std::span<const FlagInfo> flags, std::span<const uint64_t> listed);

// The orders sort a list of unit or flag indices in place.
// Units answering own flag f being taken: nearest person first.
void urgent_order(std::vector<uint64_t>& units, std::span<const SplitUnit> all, Vec3 flag_position);
// Defenders of own flag f, and the guard of the front flag f: units already going to f, then nearest first.
void defend_order(std::vector<uint64_t>& units, std::span<const SplitUnit> all, uint64_t flag,
                  std::span<const FlagInfo> flags);
// Own flags to hold: nearest to the listed (enemy) flags first.
void own_flag_order(std::vector<uint64_t>& own, std::span<const FlagInfo> flags, std::span<const uint64_t> enemy);
// Target flags: nearest to the reference points first.
void target_order(std::vector<uint64_t>& targets, std::span<const FlagInfo> flags, std::span<const Vec3> points);
// Free units in the share: units already going to one of the targets, then nearest (first position) to any target.
void share_order(std::vector<uint64_t>& units, std::span<const SplitUnit> all, std::span<const FlagInfo> flags,
                 std::span<const uint64_t> targets);

}  // namespace split
