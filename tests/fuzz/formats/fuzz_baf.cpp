// Any bytes through the animation reader, then every value of every channel decoded at frames inside and beyond
// the frame count: an error or values, never a crash or a read past a channel.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/animation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto animation = anim::read_baf(std::span(data, size));
  if (!animation) {
    (void)animation.error().text();
    return 0;
  }
  if (animation->bones.size() != animation->bone_names.size()) __builtin_trap();
  uint32_t frames = animation->frame_count < 64 ? animation->frame_count : 64;
  for (uint64_t b = 0; b < animation->bones.size(); ++b) {
    for (uint32_t c = 0; c < anim::CHANNELS; ++c) {
      for (uint32_t f = 0; f <= frames; ++f) (void)animation->channel_value(b, f, c);
      (void)animation->channel_value(b, UINT32_MAX, c);
    }
  }
  return 0;
}
