// The fixed-width form shared by the datagram records, as three Io's over which a record's one field list runs: a
// Reader, a Writer and a Sizer. A record's fields are listed once, in a function `fields(io, record)`; reading,
// writing and the exact size before writing all come from that list. The Reader is sticky: after the first failure
// every read is a no-op and the first error, labelled with its field, is the result. Options and lists are walked
// by base/field_io.h: a list count is checked against the bytes left (at the size of a default element, its
// smallest encoding) before anything is reserved, and the reservation itself is capped.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/field_io.h"
#include "server/datagrams.h"

namespace server::fixed {

// Counts the bytes a record takes in the fixed-width form.
class Sizer : public base::field_io::Emit<Sizer> {
 public:
  size_t size() const { return size_; }

  void u8(std::string_view, uint8_t) { size_ += 1; }
  void u32(std::string_view, uint32_t) { size_ += 4; }
  void u64(std::string_view, uint64_t) { size_ += 8; }
  void f32(std::string_view, float) { size_ += 4; }
  void boolean(std::string_view, bool) { size_ += 1; }
  void text(std::string_view, std::string_view text) { size_ += 8 + text.size(); }
  template <class E>
  void code(std::string_view, E) {
    size_ += 1;
  }

 private:
  friend class base::field_io::Emit<Sizer>;
  void put_tag(bool) { size_ += 1; }
  void put_count(uint64_t) { size_ += 8; }

  size_t size_ = 0;
};

// The exact size of `record` under `fields`.
template <class T, class Fields>
size_t size_of(const T& record, Fields fields) {
  return base::field_io::size_of<Sizer>(record, fields);
}

// Appends a record to a byte writer: little-endian scalars, 0/1 bools and option tags, u64 lengths and counts.
class Writer : public base::field_io::Emit<Writer> {
 public:
  explicit Writer(base::ByteWriter& out) : out_(out) {}

  void u8(std::string_view, uint8_t v) { out_.u8(v); }
  void u32(std::string_view, uint32_t v) { out_.u32(v); }
  void u64(std::string_view, uint64_t v) { out_.u64(v); }
  void f32(std::string_view, float v) { out_.f32(v); }
  void boolean(std::string_view, bool v) { out_.u8(v ? 1 : 0); }
  void text(std::string_view, std::string_view text) {
    out_.u64(text.size());
    out_.bytes(text);
  }
  template <class E>
  void code(std::string_view, E value) {
    out_.u8(static_cast<uint8_t>(value));
  }

 private:
  friend class base::field_io::Emit<Writer>;
  void put_tag(bool present) { out_.u8(present ? 1 : 0); }
  void put_count(uint64_t n) { out_.u64(n); }

  base::ByteWriter& out_;
};

// Appends `record` under `fields` to `out`.
template <class T, class Fields>
void write(base::ByteWriter& out, const T& record, Fields fields) {
  Writer writer(out);
  fields(writer, record);
}

// Reads a record field by field; wire data is checked with `if`, never assumed.
class Reader : public base::field_io::Read<Reader, Sizer> {
 public:
  explicit Reader(std::span<const uint8_t> data) : in_(data) {}

  // The first failure, if any; after it every read is a no-op.
  const std::optional<DecodeError>& error() const { return error_; }

  void u8(std::string_view field, uint8_t& v) {
    if (!error_) take(field, in_.u8(), v);
  }
  void u32(std::string_view field, uint32_t& v) {
    if (!error_) take(field, in_.u32(), v);
  }
  void u64(std::string_view field, uint64_t& v) {
    if (!error_) take(field, in_.u64(), v);
  }
  void f32(std::string_view field, float& v) {
    if (!error_) take(field, in_.f32(), v);
  }
  // A bool byte: 0 or 1, nothing else.
  void boolean(std::string_view field, bool& v);
  // A u64 length and that many bytes of valid UTF-8.
  void text(std::string_view field, std::string& v);
  // One byte naming a value of E; `known(E)` tells the values that exist.
  template <class E>
  void code(std::string_view field, E& value) {
    size_t at = in_.pos();
    uint8_t b = 0;
    u8(field, b);
    if (error_) return;
    if (!known(static_cast<E>(b))) {
      fail(DecodeError{.kind = DecodeError::Kind::UnknownReason, .field = field, .pos = at, .byte = b});
      return;
    }
    value = static_cast<E>(b);
  }
  // option(): its tag byte (0 or 1, nothing else), then the value when the tag is 1. list(): its u64 count, then
  // each element (base/field_io.h).

 private:
  friend class base::field_io::Read<Reader, Sizer>;
  static constexpr size_t MAX_RESERVE_BYTES = MAX_LIST_RESERVE_BYTES;

  template <class T>
  void take(std::string_view field, const base::ReadResult<T>& read, T& v) {
    if (!read) return fail(end_of_input(field, read.error()));
    v = *read;
  }
  void tag(std::string_view field, bool& present);
  // A byte of 0 or 1; any other byte fails with `other`.
  void zero_or_one(std::string_view field, DecodeError::Kind other, bool& v);
  void count(std::string_view field, size_t min_item_bytes, uint64_t& n);
  void fail(DecodeError error) {
    if (!error_) error_ = error;
  }
  DecodeError end_of_input(std::string_view field, const base::ReadError& e) const;

  base::ByteReader in_;
  std::optional<DecodeError> error_;
};

// Reads a record under `fields` from the start of `body`; bytes after it are ignored.
template <class T, class Fields>
DecodeResult<T> read(std::span<const uint8_t> body, Fields fields) {
  Reader reader(body);
  T record{};
  fields(reader, record);
  if (reader.error()) return tl::unexpected(*reader.error());
  return record;
}

// The ticket that leads the Client, Leave and Ticket datagrams after their type byte.
inline constexpr auto ticket_fields = [](auto& io, auto& ticket) { io.u64("ticket", ticket); };

}  // namespace server::fixed
