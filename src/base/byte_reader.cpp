// Checks of the byte reader that are not worth inlining.
#include "base/byte_reader.h"

#include <fmt/format.h>

namespace base {

std::string ReadError::text() const {
  switch (kind) {
    case Kind::Truncated: return fmt::format("truncated at {} (+{})", pos, need);
    case Kind::Count: return fmt::format("{} count {} at {}", what, count, pos);
  }
  return "truncated";
}

ReadResult<void> ByteReader::seek(size_t pos) {
  // The end itself is a valid target and leaves nothing to read. Since pos_ never exceeds the
  // size, a refused pos is larger than pos_ and the subtraction below cannot wrap.
  if (pos > data_.size()) {
    return tl::unexpected(ReadError{.kind = ReadError::Kind::Truncated, .pos = pos_, .need = pos - pos_});
  }
  pos_ = pos;
  return {};
}

ReadResult<void> ByteReader::skip(size_t n) {
  if (left() < n) return tl::unexpected(truncated(n));
  pos_ += n;
  return {};
}

ReadResult<std::span<const uint8_t>> ByteReader::bytes(size_t n) {
  if (left() < n) return tl::unexpected(truncated(n));
  // The result is a view into the caller's buffer, not a copy, so it is valid only as long as that
  // buffer.
  auto out = data_.subspan(pos_, n);
  pos_ += n;
  return out;
}

ReadResult<uint32_t> ByteReader::count(std::string_view what, uint32_t limit) {
  // Kept before u32() advances, so a refused count is reported where it begins.
  size_t at = pos_;
  auto n = u32();
  if (!n) return n;
  if (*n > limit) {
    return tl::unexpected(
        ReadError{.kind = ReadError::Kind::Count, .pos = at, .what = std::string(what), .count = *n});
  }
  return n;
}

ReadResult<void> ByteReader::need(uint64_t n, size_t item_bytes) const {
  // Compare by division so that a hostile count cannot overflow the product.
  if (item_bytes != 0 && n > left() / item_bytes) {
    uint64_t want = n * item_bytes;
    // Dividing back exposes a wrapped product, which is then reported as the largest value.
    if (n != 0 && want / n != item_bytes) want = UINT64_MAX;
    return tl::unexpected(truncated(static_cast<size_t>(want)));
  }
  return {};
}

}  // namespace base
