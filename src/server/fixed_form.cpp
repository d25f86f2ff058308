// The sticky reader of the fixed-width form and the display texts of its errors. A failed read consumes nothing
// further and the whole record is refused with the first error.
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

void Reader::boolean(std::string_view field, bool& v) { zero_or_one(field, DecodeError::Kind::BadBool, v); }

void Reader::tag(std::string_view field, bool& present) { zero_or_one(field, DecodeError::Kind::BadTag, present); }

void Reader::zero_or_one(std::string_view field, DecodeError::Kind other, bool& v) {
  size_t at = in_.pos();
  uint8_t b = 0;
  u8(field, b);
  if (error_) return;
  if (b > 1) return fail(DecodeError{.kind = other, .field = field, .pos = at, .byte = b});
  v = b == 1;
}

void Reader::text(std::string_view field, std::string& v) {
  size_t at = in_.pos();
  uint64_t len = 0;
  u64(field, len);
  if (error_) return;
  // The length is checked against the bytes left before a single byte is copied.
  if (auto room = in_.need(len, 1); !room) return fail(end_of_input(field, room.error()));
  auto raw = in_.bytes(static_cast<size_t>(len));
  if (!raw) return fail(end_of_input(field, raw.error()));
  std::string_view chars(reinterpret_cast<const char*>(raw->data()), raw->size());
  if (!base::is_valid_utf8(chars)) {
    return fail(DecodeError{.kind = DecodeError::Kind::InvalidUtf8, .field = field, .pos = at});
  }
  v = std::string(chars);
}

void Reader::count(std::string_view field, size_t min_item_bytes, uint64_t& n) {
  u64(field, n);
  if (error_) return;
  if (auto room = in_.need(n, min_item_bytes); !room) fail(end_of_input(field, room.error()));
}

}  // namespace fixed
}  // namespace server
