// The three Io's of the variable-width form: the unsigned integer's four lengths, the packed id set, the sparse
// vector list, and the sticky reader's checks and error texts.
#include "replica/wire_form_internal.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

namespace replica {

// What `value` means depends on the kind: the reader's `need` for EndOfInput, the offending byte
// for BadLead, BadBool and BadTag, the decoded number for TooWide. BadRow and OverLimit leave
// `pos` out of the text.
std::string DecodeError::text() const {
  switch (kind) {
    case Kind::EndOfInput: return fmt::format("{}: truncated at {} (+{})", field, pos, value);
    case Kind::BadLead: return fmt::format("{}: lead byte {} at {}", field, value, pos);
    case Kind::TooWide: return fmt::format("{}: {} too wide at {}", field, value, pos);
    case Kind::BadBool: return fmt::format("{}: bool byte {} at {}", field, value, pos);
    case Kind::BadTag: return fmt::format("{}: option tag {} at {}", field, value, pos);
    case Kind::BadMask: return fmt::format("{}: change mask {} at {}", field, value, pos);
    case Kind::BadRow: return fmt::format("{}: row {} outside its count", field, value);
    case Kind::OverLimit: return fmt::format("{}: {} over the limit", field, value);
  }
  return std::string(field);
}

namespace wire {

namespace {

// Compares bit patterns, not floats: -0 has its sign bit set, so it counts as nonzero and travels.
// A float comparison would drop it and the reader would rebuild +0.
bool all_zero_bits(const Vec3& v) {
  uint32_t bits[3];
  std::memcpy(&bits[0], &v.x, 4);
  std::memcpy(&bits[1], &v.y, 4);
  std::memcpy(&bits[2], &v.z, 4);
  return (bits[0] | bits[1] | bits[2]) == 0;
}

}  // namespace

// The ids need not be sorted, since the largest one is searched for: {17, 3} gives 17 / 8 + 1 = 3
// bytes.
size_t packed_length(std::span<const uint32_t> ids) {
  if (ids.empty()) return 0;
  return *std::max_element(ids.begin(), ids.end()) / 8 + 1;
}

std::vector<uint8_t> packed_bytes(std::span<const uint32_t> ids) {
  std::vector<uint8_t> bytes(packed_length(ids), 0);
  // Ids 3 and 17 give the bytes 0x08, 0x00, 0x02. A duplicate sets the same bit again, so neither
  // duplicates nor the order of the list survive packing.
  for (uint32_t id : ids) bytes[id / 8] = static_cast<uint8_t>(bytes[id / 8] | (1u << (id % 8)));
  return bytes;
}

// Sizer.

void Sizer::ids(std::string_view, std::span<const uint32_t> ids) {
  // Has to agree with Writer::ids, which puts the byte length in front of the set; no ids cost the
  // single length byte 0.
  size_t n = packed_length(ids);
  size_ += unsigned_size(n) + n;
}

void Sizer::sparse(std::string_view, std::span<const Vec3> list) {
  size_t kept = 0;
  size_ += unsigned_size(static_cast<uint16_t>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    if (all_zero_bits(list[i])) continue;
    ++kept;
    // The index takes 1 byte up to 250 and 3 above that; the 12 are the three floats. The count of
    // kept entries is only known after the loop, so it is added last; for a sum the order does not
    // matter.
    size_ += unsigned_size(static_cast<uint16_t>(i)) + 12;
  }
  size_ += unsigned_size(kept);
}

// Writer.

void Writer::ids(std::string_view, std::span<const uint32_t> ids) {
  // The bits are set in the output itself, once its zero bytes are in place.
  const size_t n = packed_length(ids);
  unsigned_value(n);
  // The bits are set without going through `put`, so its check is repeated here: a failed length
  // prefix or too little room must stop the memset below.
  if (!ok_ || left() < n) {
    ok_ = false;
    return;
  }
  std::memset(at_, 0, n);
  // `at_` stays on the first byte of the set until all bits are in, because id / 8 counts from
  // there.
  for (uint32_t id : ids) at_[id / 8] = static_cast<uint8_t>(at_[id / 8] | (1u << (id % 8)));
  at_ += n;
}

void Writer::sparse(std::string_view, std::span<const Vec3> list) {
  unsigned_value(static_cast<uint16_t>(list.size()));
  size_t kept = 0;
  // The count stands before the entries in the output, so the list is walked twice. Five vectors
  // with only number 2 nonzero give length 5, count 1, index 2 and 12 bytes of floats: 15 bytes
  // instead of 60.
  for (const Vec3& v : list) kept += all_zero_bits(v) ? 0 : 1;
  unsigned_value(kept);
  for (size_t i = 0; i < list.size(); ++i) {
    if (all_zero_bits(list[i])) continue;
    unsigned_value(static_cast<uint16_t>(i));
    f32("x", list[i].x);
    f32("y", list[i].y);
    f32("z", list[i].z);
  }
}

// Reader.

void Reader::end_of_input(std::string_view field, const base::ReadError& e) {
  fail(DecodeError{.kind = DecodeError::Kind::EndOfInput, .field = field, .pos = e.pos, .value = e.need});
}

// `raw` is the number as it was read, so for a signed field it is still zigzag-mapped: 40000 in an
// i16 field is reported as 80000.
void Reader::too_wide(std::string_view field, size_t at, uint64_t raw) {
  fail(DecodeError{.kind = DecodeError::Kind::TooWide, .field = field, .pos = at, .value = raw});
}

void Reader::u8(std::string_view field, uint8_t& v) {
  // Once an error is set `v` keeps what it held, so callers that go on to use the value start it
  // at 0 and test `error_` first.
  if (error_) return;
  auto b = in_.u8();
  if (!b) return end_of_input(field, b.error());
  v = *b;
}

void Reader::f32(std::string_view field, float& v) {
  if (error_) return;
  auto f = in_.f32();
  if (!f) return end_of_input(field, f.error());
  v = *f;
}

void Reader::boolean(std::string_view field, bool& v) {
  // The position is taken before the read, so that an error points at the byte itself and not
  // behind it.
  size_t at = in_.pos();
  uint8_t b = 0;
  u8(field, b);
  if (error_) return;
  if (b > 1) return fail(DecodeError{.kind = DecodeError::Kind::BadBool, .field = field, .pos = at, .value = b});
  v = b == 1;
}

void Reader::tag(std::string_view field, bool& present) {
  size_t at = in_.pos();
  uint8_t b = 0;
  u8(field, b);
  if (error_) return;
  if (b > 1) return fail(DecodeError{.kind = DecodeError::Kind::BadTag, .field = field, .pos = at, .value = b});
  present = b == 1;
}

void Reader::unsigned_value(std::string_view field, uint64_t& v) {
  size_t at = in_.pos();
  uint8_t lead = 0;
  u8(field, lead);
  if (error_) return;
  if (lead <= ONE_BYTE_MAX) {
    v = lead;
    return;
  }
  // Generic because the three reads return different types; each is widened to 64 bits. The range
  // of the field's own type is checked afterwards, in `bounded` or `signed_bounded`.
  auto widen = [&](auto read) {
    if (!read) return end_of_input(field, read.error());
    v = *read;
  };
  switch (lead) {
    case LEAD_U16: return widen(in_.u16());
    case LEAD_U32: return widen(in_.u32());
    case LEAD_U64: return widen(in_.u64());
    default: return fail(DecodeError{.kind = DecodeError::Kind::BadLead, .field = field, .pos = at, .value = lead});
  }
}

void Reader::text(std::string_view field, std::string& v) {
  uint64_t len = 0;
  unsigned_value(field, len);
  if (error_) return;
  // The declared length is checked against the bytes left before it is narrowed to size_t and used
  // to take bytes.
  if (auto room = in_.need(len, 1); !room) return end_of_input(field, room.error());
  auto raw = in_.bytes(static_cast<size_t>(len));
  if (!raw) return end_of_input(field, raw.error());
  v.assign(reinterpret_cast<const char*>(raw->data()), raw->size());
}

// `min_item_bytes` is the least one item can take, so a count of 1000 with 13 bytes each is
// refused unless 13000 bytes are left. `n` may already be set when this check fails; callers must
// test `error_` before using it.
void Reader::count(std::string_view field, size_t min_item_bytes, uint64_t& n) {
  unsigned_value(field, n);
  if (error_) return;
  if (auto room = in_.need(n, min_item_bytes); !room) end_of_input(field, room.error());
}

void Reader::ids(std::string_view field, std::vector<uint32_t>& ids) {
  uint64_t n = 0;
  count(field, 1, n);
  if (error_) return;
  auto raw = in_.bytes(static_cast<size_t>(n));
  if (!raw) return end_of_input(field, raw.error());
  // Cleared only once the bytes are in hand, so a failed read leaves the old list. The ids come
  // out ascending and without duplicates, whatever order they were packed in.
  ids.clear();
  for (size_t i = 0; i < raw->size(); ++i) {
    for (uint32_t bit = 0; bit < 8; ++bit) {
      if ((*raw)[i] >> bit & 1) ids.push_back(static_cast<uint32_t>(i * 8 + bit));
    }
  }
}

void Reader::sparse(std::string_view field, std::vector<Vec3>& list) {
  uint16_t length = 0;
  u16(field, length);
  if (error_) return;
  // The bytes left cannot bound this length, since zero vectors take no bytes of their own. The
  // limit therefore has to be tested before `assign` allocates the list.
  if (length > MAX_OBJECT_PARTS) {
    return fail(DecodeError{.kind = DecodeError::Kind::OverLimit, .field = field, .pos = in_.pos(), .value = length});
  }
  uint64_t kept = 0;
  // The smallest entry is a one-byte index and three 4-byte floats.
  count(field, 1 + 12, kept);
  if (error_) return;
  // Indices that are not sent must read as zero, so the old content is overwritten whole. A
  // failure after this point leaves the list partly filled.
  list.assign(length, Vec3{});
  for (uint64_t i = 0; i < kept && !error_; ++i) {
    uint16_t index = 0;
    Vec3 v{};
    u16(field, index);
    f32(field, v.x);
    f32(field, v.y);
    f32(field, v.z);
    if (error_) return;
    // Tested before the write below, as the index comes from the input; `pos` here is already past
    // the entry's floats. An index that appears twice keeps its last vector.
    if (index >= length) {
      return fail(DecodeError{.kind = DecodeError::Kind::BadRow, .field = field, .pos = in_.pos(), .value = index});
    }
    list[index] = v;
  }
}

}  // namespace wire
}  // namespace replica
