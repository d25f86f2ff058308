// Skeleton and animation encoding. The packer prefers constant runs for stretches of two or more equal values and
// gathers the rest into per-frame runs; every run's header points at the next one, the last points nowhere.
#include "gamemaker/anim_writer.h"

#include <fmt/format.h>

#include "base/byte_writer.h"
#include "base/rows.h"

namespace gamemaker {
namespace {

constexpr size_t MAX_RUN_FRAMES = 0x7F;

void put_name(base::ByteWriter& out, const std::string& field) {
  if (field.size() > UINT16_MAX) base::fail(fmt::format("anim writer: name of {} bytes", field.size()));
  out.u16(static_cast<uint16_t>(field.size()));
  out.bytes(field);
}

// Frames from `i` on that hold the value at `i`, up to the run limit.
size_t equal_stretch(std::span<const int16_t> v, size_t i) {
  size_t n = 1;
  while (i + n < v.size() && n < MAX_RUN_FRAMES && v[i + n] == v[i]) ++n;
  return n;
}

}  // namespace

std::vector<uint16_t> pack_channel(std::span<const int16_t> values) {
  std::vector<uint16_t> words;
  size_t last_header = 0;
  bool any = false;
  auto open_run = [&](size_t frames, bool constant) {
    if (any) {
      size_t distance = words.size() - last_header;
      words[last_header] = static_cast<uint16_t>(words[last_header] | (distance << 8));
    }
    last_header = words.size();
    any = true;
    words.push_back(static_cast<uint16_t>(frames | (constant ? 0x80u : 0u)));
  };
  size_t i = 0;
  while (i < values.size()) {
    size_t same = equal_stretch(values, i);
    if (same >= 2 || i + 1 == values.size()) {
      open_run(same, true);
      words.push_back(static_cast<uint16_t>(values[i]));
      i += same;
      continue;
    }
    // A per-frame run up to the next stretch of equal values.
    size_t n = 0;
    while (i + n < values.size() && n < MAX_RUN_FRAMES && (n == 0 || equal_stretch(values, i + n) < 2)) ++n;
    open_run(n, false);
    for (size_t k = 0; k < n; ++k) words.push_back(static_cast<uint16_t>(values[i + k]));
    i += n;
  }
  return words;
}

base::Bytes ske_bytes(std::span<const SkeBoneSpec> bones) {
  base::ByteWriter out;
  out.u32(1);
  out.u32(static_cast<uint32_t>(bones.size()));
  for (const auto& bone : bones) {
    put_name(out, bone.name_field);
    out.i16(bone.parent);
    for (float v : bone.m) out.f32(v);
  }
  return out.take();
}

base::Bytes baf_bytes(uint32_t frame_count, uint8_t precision, std::span<const BafBoneSpec> bones) {
  if (bones.size() > UINT16_MAX) base::fail(fmt::format("anim writer: {} animated bones", bones.size()));
  base::ByteWriter out;
  out.u32(3);
  out.u16(static_cast<uint16_t>(bones.size()));
  for (const auto& bone : bones) put_name(out, bone.name_field);
  out.u32(frame_count);
  out.u8(precision);
  for (const auto& bone : bones) {
    std::array<std::vector<uint16_t>, 7> channels;
    size_t total = 0;
    for (size_t c = 0; c < 7; ++c) {
      channels[c] = pack_channel(bone.frames[c]);
      if (channels[c].size() > UINT16_MAX) base::fail("anim writer: a channel past 65,535 words");
      total += channels[c].size();
    }
    if (total > UINT16_MAX) base::fail("anim writer: a bone's channels past 65,535 words");
    out.u16(static_cast<uint16_t>(total));
    for (const auto& words : channels) {
      out.u16(static_cast<uint16_t>(words.size()));
      for (uint16_t w : words) out.u16(w);
    }
  }
  return out.take();
}

}  // namespace gamemaker
