// Byte helpers of the synthetic game's writers; the writing itself is base::ByteWriter's.
#pragma once

#include <string_view>

#include "base/byte_writer.h"
#include "base/files.h"

namespace gamemaker {

using base::ByteWriter;

// The bytes of a text, as stored.
inline base::Bytes bytes_of(std::string_view text) { return base::Bytes(text.begin(), text.end()); }

}  // namespace gamemaker
