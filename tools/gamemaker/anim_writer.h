// Writers of skeleton (.ske) and animation (.baf) files, byte for byte the layouts the readers decode. Channels
// are given frame by frame and packed into runs here: a stretch of equal values becomes one constant run, other
// stretches per-frame runs, no run longer than the 127 frames a header can count.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/files.h"

namespace gamemaker {

struct SkeBoneSpec {
  std::string name_field;         // the stored name bytes, a zero byte and padding included when wanted
  int16_t parent = -1;            // negative: a root
  std::array<float, 12> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};  // 3 × 4 rest transform, row by row
};

base::Bytes ske_bytes(std::span<const SkeBoneSpec> bones);

struct BafBoneSpec {
  std::string name_field;
  // Per channel: one raw signed value per frame (frame_count of them), or none for an empty channel.
  std::array<std::vector<int16_t>, 7> frames;
};

// Packs every channel into runs; a name or channel too long for its u16 length is a misuse that stops the
// program.
base::Bytes baf_bytes(uint32_t frame_count, uint8_t precision, std::span<const BafBoneSpec> bones);

// The runs of one channel's values, as the reader walks them.
std::vector<uint16_t> pack_channel(std::span<const int16_t> values);

}  // namespace gamemaker
