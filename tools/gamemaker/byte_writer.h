// A little-endian byte writer for the synthetic game files: the mirror of the readers' bounds-checked reader.
// Writes only append, except `put_u32_at`, which fills in a field reserved earlier.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "base/files.h"

namespace gamemaker {

struct ByteWriter {
  base::Bytes data;

  size_t size() const { return data.size(); }
  void u8(uint8_t v) { data.push_back(v); }
  void u16(uint16_t v) { scalar(v); }
  void u32(uint32_t v) { scalar(v); }
  void u64(uint64_t v) { scalar(v); }
  void i32(int32_t v) { scalar(v); }
  void f32(float v) { scalar(v); }
  void f64(double v) { scalar(v); }
  void bytes(std::span<const uint8_t> b) { data.insert(data.end(), b.begin(), b.end()); }
  void text(std::string_view t) { data.insert(data.end(), t.begin(), t.end()); }
  void zeros(size_t n) { data.insert(data.end(), n, 0); }
  void put_u32_at(size_t pos, uint32_t v) { std::memcpy(data.data() + pos, &v, sizeof v); }

 private:
  template <class T>
  void scalar(T v) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    data.insert(data.end(), raw, raw + sizeof(T));
  }
};

// The bytes of a text, as stored.
inline base::Bytes bytes_of(std::string_view text) { return base::Bytes(text.begin(), text.end()); }

}  // namespace gamemaker
