// Any bytes through the skeleton reader: an error or a skeleton whose every bone came from the input, never a
// crash or room reserved beyond what the bytes could hold.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto skeleton = anim::read_ske(std::span(data, size));
  if (!skeleton) {
    (void)skeleton.error().text();
    return 0;
  }
  if (skeleton->bones.size() * anim::SKE_BONE_FIXED_BYTES + 8 > size) __builtin_trap();
  for (const auto& bone : skeleton->bones) (void)skeleton->bone_index(bone.name);
  return 0;
}
