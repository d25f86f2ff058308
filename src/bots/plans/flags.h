// A lone bot's choice of a flag to go for: one of its side's flags to defend (most often the one nearest the
// enemy) or a neutral or enemy flag to attack (most often the nearest), drawn from the bot's SplitMix64 stream.
// Pure apart from the stream; the number of draws per call is fixed by the case, so a stream repeats. Nearest
// means horizontally, compared under the total order of floats, the lower index on equal distances.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bots/plans/records.h"

namespace flags {

using bots::FlagInfo;
using bots::Vec3;

// Of `first` and the further indices, the flag whose position is nearest (x, z); on equal distances the lower
// index. Every index must be below the number of positions.
uint64_t nearest_flag(std::span<const Vec3> positions, float x, float z, uint64_t first,
                      std::span<const uint64_t> further);

// One draw: the stream's next SplitMix64 output, its top 24 bits times 2^-24, in [0, 1).
float draw(uint64_t& stream);

struct FlagGoal {
  uint64_t flag = 0;
  bool attack = false;  // false: one of the side's own flags, to defend

  bool operator==(const FlagGoal&) const = default;
};

inline constexpr float HOLDING_ATTACK_CHANCE = 0.75f;  // attack chance of a side holding more than half
inline constexpr float FRONT_CHANCE = 0.7f;            // a defender keeps the front flag
inline constexpr float FARTHEST_BELOW = 0.25f;         // otherwise a second draw below this takes the farthest
                                                       // other own flag, any other a random one

// The flags counted are those in play; `p_attack` is the chance of attacking while the side holds at most half of
// them, `p_second` the chance of taking the second-nearest attack target. None without a flag in play.
std::optional<FlagGoal> flag_goals(std::span<const FlagInfo> flags, int32_t side, Vec3 position, float p_attack,
                                   float p_second, uint64_t& stream);

}  // namespace flags
