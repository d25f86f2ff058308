// The labelled reader of the fixed-width form and the display texts of its errors. Wire data is checked with
// `if`, never assumed: a failed read consumes nothing further and the whole record is refused.
#include "server/fixed_form_internal.h"

#include <fmt/format.h>

#include "base/unicode.h"

namespace server {

std::string DecodeError::text() const {
  switch (kind) {
    case Kind::EndOfInput: return fmt::format("{}: truncated at {} (+{})", field, pos, need);
    case Kind::InvalidUtf8: return fmt::format("{}: text at {} is not valid UTF-8", field, pos);
    case Kind::BadBool: return fmt::format("{}: bool byte {} at {}", field, byte, pos);
    case Kind::BadTag: return fmt::format("{}: option tag {} at {}", field, byte, pos);
    case Kind::UnknownReason: return fmt::format("{}: refuse reason {} at {}", field, byte, pos);
  }
  return std::string(field);
}

namespace fixed {

DecodeError Reader::end_of_input(std::string_view field, const base::ReadError& e) const {
  return DecodeError{.kind = DecodeError::Kind::EndOfInput, .field = field, .pos = e.pos, .need = e.need};
}

DecodeResult<uint8_t> Reader::u8(std::string_view field) {
  auto v = in_.u8();
  if (!v) return tl::unexpected(end_of_input(field, v.error()));
  return *v;
}

DecodeResult<uint32_t> Reader::u32(std::string_view field) {
  auto v = in_.u32();
  if (!v) return tl::unexpected(end_of_input(field, v.error()));
  return *v;
}

DecodeResult<uint64_t> Reader::u64(std::string_view field) {
  auto v = in_.u64();
  if (!v) return tl::unexpected(end_of_input(field, v.error()));
  return *v;
}

DecodeResult<float> Reader::f32(std::string_view field) {
  auto v = in_.f32();
  if (!v) return tl::unexpected(end_of_input(field, v.error()));
  return *v;
}

DecodeResult<bool> Reader::boolean(std::string_view field) {
  size_t at = in_.pos();
  auto b = u8(field);
  if (!b) return tl::unexpected(b.error());
  if (*b > 1) return tl::unexpected(DecodeError{.kind = DecodeError::Kind::BadBool, .field = field, .pos = at, .byte = *b});
  return *b == 1;
}

DecodeResult<bool> Reader::tag(std::string_view field) {
  size_t at = in_.pos();
  auto b = u8(field);
  if (!b) return tl::unexpected(b.error());
  if (*b > 1) return tl::unexpected(DecodeError{.kind = DecodeError::Kind::BadTag, .field = field, .pos = at, .byte = *b});
  return *b == 1;
}

DecodeResult<std::string> Reader::text(std::string_view field) {
  size_t at = in_.pos();
  auto len = u64(field);
  if (!len) return tl::unexpected(len.error());
  // The length is checked against the bytes left before a single byte is copied.
  if (auto room = in_.need(*len, 1); !room) return tl::unexpected(end_of_input(field, room.error()));
  auto raw = in_.bytes(static_cast<size_t>(*len));
  if (!raw) return tl::unexpected(end_of_input(field, raw.error()));
  std::string_view chars(reinterpret_cast<const char*>(raw->data()), raw->size());
  if (!base::is_valid_utf8(chars)) {
    return tl::unexpected(DecodeError{.kind = DecodeError::Kind::InvalidUtf8, .field = field, .pos = at});
  }
  return std::string(chars);
}

DecodeResult<uint64_t> Reader::count(std::string_view field, size_t min_item_bytes) {
  auto n = u64(field);
  if (!n) return tl::unexpected(n.error());
  if (auto room = in_.need(*n, min_item_bytes); !room) return tl::unexpected(end_of_input(field, room.error()));
  return *n;
}

}  // namespace fixed
}  // namespace server
