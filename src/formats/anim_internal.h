// Helpers the skeleton and animation readers share: the error of a failed byte read and the names both formats
// store (a u16 length, then that many bytes, the text ending at the first zero byte).
#pragma once

#include <string>

#include "base/byte_reader.h"
#include "formats/anim_error.h"

namespace anim::detail {

inline tl::unexpected<Error> truncated(const base::ReadError& e) {
  return tl::unexpected(Error{.kind = Error::Kind::Truncated, .pos = e.pos, .need = e.need});
}

// The text before the first zero byte (all bytes when there is none), as UTF-8 with every ill-formed sequence
// replaced by U+FFFD.
Result<std::string> read_name(base::ByteReader& r);

// "{} bytes left" when anything follows the last record.
Result<void> expect_end(const base::ByteReader& r);

}  // namespace anim::detail
