// The writing twin of the byte reader: appends little-endian scalars and raw bytes to one growing buffer.
// Writers of fixed layouts compute their exact size first and pass it in, so the buffer is reserved once.
#pragma once

#include <bit>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(size_t reserve_bytes) { data_.reserve(reserve_bytes); }
  // Goes on appending after `initial`.
  explicit ByteWriter(std::vector<uint8_t> initial) : data_(std::move(initial)) {}

  size_t size() const { return data_.size(); }
  std::span<const uint8_t> view() const { return data_; }
  // Hands the buffer over; the writer is empty afterwards.
  std::vector<uint8_t> take() { return std::move(data_); }

  void u8(uint8_t v) { data_.push_back(v); }
  void u16(uint16_t v) { scalar(v); }
  void u32(uint32_t v) { scalar(v); }
  void u64(uint64_t v) { scalar(v); }
  void i8(int8_t v) { scalar(v); }
  void i16(int16_t v) { scalar(v); }
  void i32(int32_t v) { scalar(v); }
  void i64(int64_t v) { scalar(v); }
  // Floats go out as their bit patterns, so a NaN keeps its payload.
  void f32(float v) { scalar(v); }
  void f64(double v) { scalar(v); }

  void bytes(std::span<const uint8_t> b) { data_.insert(data_.end(), b.begin(), b.end()); }
  void bytes(std::string_view b) { data_.insert(data_.end(), b.begin(), b.end()); }
  void zeros(size_t n) { data_.resize(data_.size() + n, 0); }

  // Fills in a u32 field written earlier (a size or an offset known only later); the field must lie inside what
  // was written.
  void put_u32_at(size_t pos, uint32_t v) {
    if (pos > data_.size() || data_.size() - pos < sizeof v) std::abort();
    std::memcpy(data_.data() + pos, &v, sizeof v);
  }

 private:
  template <class T>
  void scalar(T value) {
    static_assert(std::is_arithmetic_v<T>);
    static_assert(std::endian::native == std::endian::little, "the writers assume a little-endian host");
    size_t at = data_.size();
    data_.resize(at + sizeof(T));
    std::memcpy(data_.data() + at, &value, sizeof(T));
  }

  std::vector<uint8_t> data_;
};

}  // namespace base
