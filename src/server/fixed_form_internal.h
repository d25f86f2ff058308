// The fixed-width form shared by the datagram records: a reader that labels every failure with the field it was
// reading, and the matching writers. A list count is checked against the bytes left (at its elements' smallest
// size) before anything is reserved, and the reservation itself is capped.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "server/datagrams.h"

namespace server::fixed {

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : in_(data) {}

  size_t pos() const { return in_.pos(); }

  DecodeResult<uint8_t> u8(std::string_view field);
  DecodeResult<uint32_t> u32(std::string_view field);
  DecodeResult<uint64_t> u64(std::string_view field);
  DecodeResult<float> f32(std::string_view field);
  // A bool byte: 0 or 1, nothing else.
  DecodeResult<bool> boolean(std::string_view field);
  // An option's tag byte: true when a value follows. 0 or 1, nothing else.
  DecodeResult<bool> tag(std::string_view field);
  // A u64 length and that many bytes of valid UTF-8.
  DecodeResult<std::string> text(std::string_view field);
  // A u64 element count, refused at once when `count` elements of `min_item_bytes` cannot follow.
  DecodeResult<uint64_t> count(std::string_view field, size_t min_item_bytes);

  // A list: its count, then each element read by `element(reader)`, stopping at the first failure.
  template <class T, class ReadElement>
  DecodeResult<std::vector<T>> list(std::string_view field, size_t min_item_bytes, ReadElement element) {
    auto n = count(field, min_item_bytes);
    if (!n) return tl::unexpected(n.error());
    std::vector<T> out;
    out.reserve(static_cast<size_t>(std::min<uint64_t>(*n, MAX_LIST_RESERVE_BYTES / sizeof(T))));
    for (uint64_t i = 0; i < *n; ++i) {
      DecodeResult<T> item = element(*this);
      if (!item) return tl::unexpected(item.error());
      out.push_back(std::move(*item));
    }
    return out;
  }

 private:
  DecodeError end_of_input(std::string_view field, const base::ReadError& e) const;

  base::ByteReader in_;
};

inline size_t text_size(std::string_view text) { return TEXT_MIN_BYTES + text.size(); }

inline void write_bool(base::ByteWriter& out, bool value) { out.u8(value ? 1 : 0); }
inline void write_tag(base::ByteWriter& out, bool present) { out.u8(present ? 1 : 0); }
inline void write_text(base::ByteWriter& out, std::string_view text) {
  out.u64(text.size());
  out.bytes(text);
}

}  // namespace server::fixed
