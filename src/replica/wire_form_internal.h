// The variable-width form of the snapshot payload, as three Io's over which each record's one field list runs: a
// Sizer, a Writer and a Reader. Unsigned integers take 1, 3, 5 or 9 bytes (lead bytes 251, 252, 253; never 254
// or 255), signed ones are zigzag-mapped first, floats are their 4-byte patterns, bools, u8s and option tags one
// byte. The Reader is sticky: after the first failure every read is a no-op and the first error, with its field's
// name, is the result; a count is checked against the bytes left before anything is reserved (options and lists
// are walked by base/field_io.h).
#pragma once

#include <bit>
#include <cstring>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/field_io.h"
#include "replica/encoding.h"

namespace replica::wire {

inline constexpr uint8_t LEAD_U16 = 251;
inline constexpr uint8_t LEAD_U32 = 252;
inline constexpr uint8_t LEAD_U64 = 253;
inline constexpr uint64_t ONE_BYTE_MAX = 250;
// However many elements a snapshot declares, a reader reserves at most this much for a list up front.
inline constexpr size_t MAX_LIST_RESERVE_BYTES = size_t{1} << 20;

constexpr size_t unsigned_size(uint64_t v) {
  return v <= ONE_BYTE_MAX ? 1 : v <= 0xFFFF ? 3 : v <= 0xFFFFFFFF ? 5 : 9;
}
constexpr uint64_t zigzag(int64_t n) { return (static_cast<uint64_t>(n) << 1) ^ static_cast<uint64_t>(n >> 63); }
constexpr int64_t unzigzag(uint64_t z) { return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1); }

// The bit set of a list of ids: byte i holds bit (id - 8i) of each id in [8i, 8i + 8). Empty for no ids.
std::vector<uint8_t> packed_bytes(std::span<const uint32_t> ids);
// Its length in bytes: the largest id / 8 + 1, or 0 for no ids.
size_t packed_length(std::span<const uint32_t> ids);

// Counts the bytes a record takes.
class Sizer : public base::field_io::Emit<Sizer> {
 public:
  static constexpr bool reading = false;
  size_t size() const { return size_; }

  void u8(std::string_view, uint8_t) { size_ += 1; }
  void boolean(std::string_view, bool) { size_ += 1; }
  void f32(std::string_view, float) { size_ += 4; }
  void u16(std::string_view, uint16_t v) { size_ += unsigned_size(v); }
  void u32(std::string_view, uint32_t v) { size_ += unsigned_size(v); }
  void u64(std::string_view, uint64_t v) { size_ += unsigned_size(v); }
  void i16(std::string_view, int16_t v) { size_ += unsigned_size(zigzag(v)); }
  void i32(std::string_view, int32_t v) { size_ += unsigned_size(zigzag(v)); }
  void i64(std::string_view, int64_t v) { size_ += unsigned_size(zigzag(v)); }
  void text(std::string_view, std::string_view t) { size_ += unsigned_size(t.size()) + t.size(); }
  void ids(std::string_view, std::span<const uint32_t> ids);
  void sparse(std::string_view, std::span<const Vec3> list);
  // A change that travels only when its bit of the mask is set.
  template <class T, class Fields>
  void change(bool, const std::optional<T>& value, Fields fields) {
    if (value) fields(*this, *value);
  }

 private:
  friend class base::field_io::Emit<Sizer>;
  void put_tag(bool) { size_ += 1; }
  void put_count(uint64_t n) { size_ += unsigned_size(n); }

  size_t size_ = 0;
};

template <class T, class Fields>
size_t size_of(const T& record, Fields fields) {
  return base::field_io::size_of<Sizer>(record, fields);
}

// Writes a record into a buffer sized beforehand by the Sizer. Every write checks the room left; a write past the
// end (a size function that disagrees with its writer) marks the writer failed instead of writing.
class Writer : public base::field_io::Emit<Writer> {
 public:
  static constexpr bool reading = false;
  explicit Writer(std::span<uint8_t> out) : at_(out.data()), end_(out.data() + out.size()) {}

  // True when every write fitted.
  bool ok() const { return ok_; }
  // Bytes not yet written.
  size_t left() const { return static_cast<size_t>(end_ - at_); }

  void u8(std::string_view, uint8_t v) { put(&v, 1); }
  void boolean(std::string_view, bool v) { u8("bool", v ? 1 : 0); }
  void f32(std::string_view, float v) { put(&v, 4); }
  void u16(std::string_view, uint16_t v) { unsigned_value(v); }
  void u32(std::string_view, uint32_t v) { unsigned_value(v); }
  void u64(std::string_view, uint64_t v) { unsigned_value(v); }
  void i16(std::string_view, int16_t v) { unsigned_value(zigzag(v)); }
  void i32(std::string_view, int32_t v) { unsigned_value(zigzag(v)); }
  void i64(std::string_view, int64_t v) { unsigned_value(zigzag(v)); }
  void text(std::string_view, std::string_view t) {
    unsigned_value(t.size());
    put(t.data(), t.size());
  }
  void ids(std::string_view, std::span<const uint32_t> ids);
  void sparse(std::string_view, std::span<const Vec3> list);
  template <class T, class Fields>
  void change(bool, const std::optional<T>& value, Fields fields) {
    if (value) fields(*this, *value);
  }

  void unsigned_value(uint64_t v) {
    if (v <= ONE_BYTE_MAX) return u8("unsigned", static_cast<uint8_t>(v));
    uint8_t bytes[9];
    size_t n = 0;
    if (v <= 0xFFFF) {
      bytes[0] = LEAD_U16, n = 2;
    } else if (v <= 0xFFFFFFFF) {
      bytes[0] = LEAD_U32, n = 4;
    } else {
      bytes[0] = LEAD_U64, n = 8;
    }
    static_assert(std::endian::native == std::endian::little, "the writers assume a little-endian host");
    std::memcpy(bytes + 1, &v, n);
    put(bytes, n + 1);
  }

 private:
  friend class base::field_io::Emit<Writer>;
  void put_tag(bool present) { u8("tag", present ? 1 : 0); }
  void put_count(uint64_t n) { unsigned_value(n); }

  void put(const void* bytes, size_t n) {
    if (n == 0) return;  // an empty text may have no bytes at all to copy from
    if (!ok_ || left() < n) {
      ok_ = false;
      return;
    }
    std::memcpy(at_, bytes, n);
    at_ += n;
  }

  uint8_t* at_;
  uint8_t* end_;
  bool ok_ = true;
};

// Reads a record field by field; every byte from outside is checked with `if`.
class Reader : public base::field_io::Read<Reader, Sizer> {
 public:
  static constexpr bool reading = true;
  explicit Reader(std::span<const uint8_t> data) : in_(data) {}

  const std::optional<DecodeError>& error() const { return error_; }
  void fail(DecodeError error) {
    if (!error_) error_ = error;
  }
  size_t pos() const { return in_.pos(); }

  void u8(std::string_view field, uint8_t& v);
  void boolean(std::string_view field, bool& v);
  void f32(std::string_view field, float& v);
  void u16(std::string_view field, uint16_t& v) { bounded(field, v); }
  void u32(std::string_view field, uint32_t& v) { bounded(field, v); }
  void u64(std::string_view field, uint64_t& v) { bounded(field, v); }
  void i16(std::string_view field, int16_t& v) { signed_bounded(field, v); }
  void i32(std::string_view field, int32_t& v) { signed_bounded(field, v); }
  void i64(std::string_view field, int64_t& v) { signed_bounded(field, v); }
  void text(std::string_view field, std::string& v);
  void ids(std::string_view field, std::vector<uint32_t>& ids);
  void sparse(std::string_view field, std::vector<Vec3>& list);
  template <class T, class Fields>
  void change(bool present, std::optional<T>& value, Fields fields) {
    if (present && !error_) fields(*this, value.emplace());
  }

 private:
  friend class base::field_io::Read<Reader, Sizer>;
  static constexpr size_t MAX_RESERVE_BYTES = MAX_LIST_RESERVE_BYTES;

  void unsigned_value(std::string_view field, uint64_t& v);
  template <class U>
  void bounded(std::string_view field, U& v) {
    size_t at = in_.pos();
    uint64_t raw = 0;
    unsigned_value(field, raw);
    if (error_) return;
    if (raw > std::numeric_limits<U>::max()) return too_wide(field, at, raw);
    v = static_cast<U>(raw);
  }
  template <class S>
  void signed_bounded(std::string_view field, S& v) {
    size_t at = in_.pos();
    uint64_t raw = 0;
    unsigned_value(field, raw);
    if (error_) return;
    int64_t n = unzigzag(raw);
    if (n < std::numeric_limits<S>::min() || n > std::numeric_limits<S>::max()) return too_wide(field, at, raw);
    v = static_cast<S>(n);
  }
  void too_wide(std::string_view field, size_t at, uint64_t raw);
  void tag(std::string_view field, bool& present);
  void count(std::string_view field, size_t min_item_bytes, uint64_t& n);
  void end_of_input(std::string_view field, const base::ReadError& e);

  base::ByteReader in_;
  std::optional<DecodeError> error_;
};

}  // namespace replica::wire
