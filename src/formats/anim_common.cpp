// The error texts of the skeleton and animation readers and the pieces both formats share.
#include "formats/anim_error.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.h"
#include "formats/anim_internal.h"

namespace anim {

std::string Error::text() const {
  switch (kind) {
    case Kind::Truncated: return fmt::format("truncated at {} (+{})", pos, need);
    case Kind::SkeVersion: return fmt::format("ske version {}", value);
    case Kind::BafVersion: return fmt::format("baf version {}", value);
    case Kind::ChannelWords: return fmt::format("bone channels {} words, header {}", value, other);
    case Kind::BytesLeft: return fmt::format("{} bytes left", value);
  }
  // The switch has no default label, so this line serves only a kind outside the enumerators.
  return "invalid animation data";
}

namespace detail {

Result<std::string> read_name(base::ByteReader& r) {
  auto n = r.u16();
  if (!n) return truncated(n.error());
  auto bytes = r.bytes(*n);
  if (!bytes) return truncated(bytes.error());
  // With no zero byte, find gives the end and the whole block is the name. The reader has already
  // passed all n bytes, so text after a zero is dropped but still consumed: length 5 with a, b, 0,
  // x, y gives "ab", and the next field starts after y.
  auto end = std::find(bytes->begin(), bytes->end(), uint8_t{0});
  return base::utf8_lossy(bytes->first(static_cast<size_t>(end - bytes->begin())));
}

// Reads nothing and leaves the reader where it is; a reader exactly at the end gives success.
Result<void> expect_end(const base::ByteReader& r) {
  if (r.at_end()) return {};
  return tl::unexpected(Error{.kind = Error::Kind::BytesLeft, .value = r.left()});
}

}  // namespace detail
}  // namespace anim
