// A bounds-checked little-endian reader over a byte span: every read either succeeds whole or fails with the
// position and the number of bytes it needed, and never reads past the end.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

#include <tl/expected.hpp>

namespace base {

struct ReadError {
  enum class Kind : uint8_t { Truncated, Count };
  Kind kind = Kind::Truncated;
  size_t pos = 0;      // where the failed read began
  size_t need = 0;     // Truncated: bytes the read needed
  std::string what;    // Count: what was counted
  uint64_t count = 0;  // Count: the count that was read

  // "truncated at {pos} (+{need})" or "{what} count {count} at {pos}".
  std::string text() const;
};

template <class T>
using ReadResult = tl::expected<T, ReadError>;

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  size_t pos() const { return pos_; }
  size_t size() const { return data_.size(); }
  size_t left() const { return data_.size() - pos_; }
  bool at_end() const { return pos_ == data_.size(); }

  // Moves to an absolute position; a position past the end fails.
  ReadResult<void> seek(size_t pos);
  ReadResult<void> skip(size_t n);
  ReadResult<std::span<const uint8_t>> bytes(size_t n);

  ReadResult<uint8_t> u8() { return scalar<uint8_t>(); }
  ReadResult<uint16_t> u16() { return scalar<uint16_t>(); }
  ReadResult<uint32_t> u32() { return scalar<uint32_t>(); }
  ReadResult<uint64_t> u64() { return scalar<uint64_t>(); }
  ReadResult<int8_t> i8() { return scalar<int8_t>(); }
  ReadResult<int16_t> i16() { return scalar<int16_t>(); }
  ReadResult<int32_t> i32() { return scalar<int32_t>(); }
  ReadResult<int64_t> i64() { return scalar<int64_t>(); }
  ReadResult<float> f32() { return scalar<float>(); }
  ReadResult<double> f64() { return scalar<double>(); }

  // Reads a u32 count and checks it against `limit` before anyone reserves room for it:
  // a count above the limit fails with "{what} count {n} at {pos}".
  ReadResult<uint32_t> count(std::string_view what, uint32_t limit);

  // Fails unless `n` items of `item_bytes` each could still follow; checks a count against the bytes left.
  ReadResult<void> need(uint64_t n, size_t item_bytes) const;

 private:
  template <class T>
  ReadResult<T> scalar() {
    static_assert(std::is_arithmetic_v<T>);
    static_assert(std::endian::native == std::endian::little, "the readers assume a little-endian host");
    if (left() < sizeof(T)) return tl::unexpected(truncated(sizeof(T)));
    T value;
    std::memcpy(&value, data_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
  }
  ReadError truncated(size_t need) const {
    return ReadError{.kind = ReadError::Kind::Truncated, .pos = pos_, .need = need, .what = {}};
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace base
