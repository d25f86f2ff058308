// The split's selections: the flags in play, own, open to attack, not own and enemy-held; the free units and the
// units near a flag; the reference points the target orders measure against; and `flags::others`. Each walks
// its input once and keeps its order; results go into a list the caller keeps (cleared first) or filter in
// place, so a split run again allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bots/plans/split_keys.h"

namespace split {

// Every flag whose in-play byte is 1, in flag order.
void in_play_flags(std::span<const FlagInfo> flags, std::vector<uint64_t>& out);
// Of a list of flags, in its order: those the side holds.
void own_flags(std::span<const uint64_t> list, std::span<const FlagInfo> flags, int32_t team,
               std::vector<uint64_t>& out);
// Those the side does not hold and whose reachable byte is not 0 (the open targets).
void open_flags(std::span<const uint64_t> list, std::span<const FlagInfo> flags, int32_t team,
                std::vector<uint64_t>& out);
// Those the side does not hold.
void other_flags(std::span<const uint64_t> list, std::span<const FlagInfo> flags, int32_t team,
                 std::vector<uint64_t>& out);
// Those whose reachable byte is 1.
void reachable_flags(std::span<const uint64_t> list, std::span<const FlagInfo> flags, std::vector<uint64_t>& out);
// Over all flags, in play or not: those held by a side that is neither nobody nor the side.
void enemy_flags(std::span<const FlagInfo> flags, int32_t team, std::vector<uint64_t>& out);

// Units still without a flag (kind None) that have people, in unit order.
void free_units(std::span<const Assignment> assignments, std::span<const SplitUnit> units,
                std::vector<uint64_t>& out);
// In place: units with a person nearer than `limit_m` to the point (the urgent answer's `urgency_m`). Strict, so
// a unit exactly at the limit is left out; a unit without positions always is.
void near_units(std::vector<uint64_t>& list, std::span<const SplitUnit> units, Vec3 point, float limit_m);
// In place: units whose first position is nearer than `limit_m` to the point (the defence's `defend_m`).
void near_units_first(std::vector<uint64_t>& list, std::span<const SplitUnit> units, Vec3 point, float limit_m);

// The positions of the listed flags, as many as indices.
void flag_points(std::span<const uint64_t> list, std::span<const FlagInfo> flags, std::vector<Vec3>& out);
// The first positions of the listed units; units without positions are skipped.
void unit_points(std::span<const uint64_t> list, std::span<const SplitUnit> units, std::vector<Vec3>& out);

}  // namespace split

namespace flags {

// The entries not equal to v, in order.
void others(std::span<const uint64_t> list, uint64_t v, std::vector<uint64_t>& out);

}  // namespace flags
