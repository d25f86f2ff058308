// Animation files (.baf): the names of the bones an animation moves, its frame count and precision, and per bone
// seven channels of run-length packed 16-bit words (0 to 3 the rotation quaternion, 4 to 6 the position). The
// channels stay packed; channel_value decodes one value on demand.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/anim_error.h"

namespace anim {

inline constexpr uint32_t BAF_VERSION = 3;
inline constexpr size_t CHANNELS = 7;

// A channel's words: runs, each a header word (frames in the low 7 bits, bit 7 set for one value standing for all
// its frames, the high byte the distance in words to the next header, 0 for the last run) and its values.
using Channel = std::vector<uint16_t>;

struct Animation {
  std::vector<std::string> bone_names;            // one per animated bone, file order
  uint32_t frame_count = 0;
  uint8_t precision = 0;                          // values scale by 1 / (2^precision - 1)
  std::vector<std::array<Channel, CHANNELS>> bones;  // same order as bone_names

  // Value of `channel` [0, 6] of animated bone `bone` at `frame`, scaled; 0 where the runs point past the
  // channel's end. A bone past the list or a channel past 6 is a misuse that stops the program.
  float channel_value(uint64_t bone, uint32_t frame, uint32_t channel) const;
};

// Decodes a whole animation file; nothing may follow the last bone.
Result<Animation> read_baf(std::span<const uint8_t> data);

}  // namespace anim
