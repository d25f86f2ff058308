// Decoding of animation files and of one value of a packed channel. The reader checks every read against the end
// and each bone's seven word counts against its header; the channels are copied as words and never expanded, so
// memory stays proportional to the file.
#include "formats/animation.h"

#include <algorithm>
#include <limits>

#include "base/byte_reader.h"
#include "base/rows.h"
#include "formats/anim_internal.h"

namespace anim {

using detail::truncated;

namespace {

constexpr uint16_t RUN_FRAMES = 0x7F;   // frames a run covers
constexpr uint16_t RUN_CONSTANT = 0x80; // one value stands for all the run's frames

// Word index of the value of `frame` in a non-empty channel; may lie past the end.
uint64_t value_index(const Channel& w, uint32_t frame) {
  uint64_t f = frame;
  uint64_t g = 0;
  uint16_t h = w[0];
  while ((h & RUN_FRAMES) != 0 && f >= (h & RUN_FRAMES)) {
    f -= h & RUN_FRAMES;
    uint16_t distance = h >> 8;
    if (distance == 0) break;  // the last run: frames beyond it count on from here
    g += distance;
    if (g >= w.size()) {
      h = 0;
      break;
    }
    h = w[g];
  }
  return (h & RUN_CONSTANT) ? g + 1 : g + 1 + f;
}

}  // namespace

float Animation::channel_value(uint64_t bone, uint32_t frame, uint32_t channel) const {
  const auto& channels = base::row(bones, bone, "animation bones");
  const Channel& w = base::row(channels, channel, "animation channels");
  uint64_t index = w.empty() ? uint64_t{1} + frame : value_index(w, frame);
  if (index >= w.size()) return 0.0f;
  uint32_t p = precision % 32u;
  // 2^p − 1 in 32-bit floats; with p = 0 the scale is infinite, as the format has it.
  float scale = p == 0 ? std::numeric_limits<float>::infinity()
                       : 1.0f / (static_cast<float>(uint64_t{1} << p) - 1.0f);
  return static_cast<float>(static_cast<int16_t>(w[index])) * scale;
}

Result<Animation> read_baf(std::span<const uint8_t> data) {
  base::ByteReader r(data);
  auto version = r.u32();
  if (!version) return truncated(version.error());
  if (*version != BAF_VERSION) return tl::unexpected(Error{.kind = Error::Kind::BafVersion, .value = *version});
  auto count = r.u16();
  if (!count) return truncated(count.error());

  Animation out;
  out.bone_names.reserve(std::min<size_t>(*count, r.left() / 2));
  for (uint32_t i = 0; i < *count; ++i) {
    auto name = detail::read_name(r);
    if (!name) return tl::unexpected(name.error());
    out.bone_names.push_back(std::move(*name));
  }
  auto frames = r.u32();
  if (!frames) return truncated(frames.error());
  out.frame_count = *frames;
  auto precision = r.u8();
  if (!precision) return truncated(precision.error());
  out.precision = *precision;

  // Each bone takes at least its header and seven word counts.
  out.bones.reserve(std::min<size_t>(*count, r.left() / (2 * (1 + CHANNELS))));
  for (uint32_t b = 0; b < *count; ++b) {
    auto header = r.u16();
    if (!header) return truncated(header.error());
    std::array<Channel, CHANNELS> channels;
    uint64_t sum = 0;
    for (Channel& channel : channels) {
      auto words = r.u16();
      if (!words) return truncated(words.error());
      // Word by word, so a cut channel names the word that did not fit, as every other field does.
      channel.reserve(std::min<size_t>(*words, r.left() / 2));
      for (uint16_t k = 0; k < *words; ++k) {
        auto word = r.u16();
        if (!word) return truncated(word.error());
        channel.push_back(*word);
      }
      sum += *words;
    }
    if (sum != *header) {
      return tl::unexpected(Error{.kind = Error::Kind::ChannelWords, .value = sum, .other = *header});
    }
    out.bones.push_back(std::move(channels));
  }
  if (auto end = detail::expect_end(r); !end) return tl::unexpected(end.error());
  return out;
}

}  // namespace anim
