// Writing .rfa archives: a header, the entries' data, then the directory at the end. Entries are stored plainly or
// cut into LZO1X segments compressed by the reference library, with the segment tables the readers expect.
// Output is byte-for-byte deterministic for the same files and options.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/files.h"

namespace gamemaker {

enum class RfaCompression : uint8_t { None, Lzo1x1, Lzo1x999 };

struct RfaFile {
  std::string name;  // stored name bytes (Latin-1), '\' or '/' as separator
  base::Bytes data;
};

struct RfaOptions {
  RfaCompression compression = RfaCompression::None;
  uint32_t segment_bytes = 0x8000;  // decoded bytes per segment when compressed [> 0]
  bool reverse_segments = false;    // lay each entry's segments out last first; the table stays in order
};

// One LZO1X block of `data` made by the reference compressor (lzo1x_1 or lzo1x_999). Where the reference library
// is not available (the Windows build) it is `lzo_literal_block`, whatever the level.
base::Bytes lzo_compress(std::span<const uint8_t> data, RfaCompression level);

// One LZO1X block that holds `data` as a single run of literals and the end marker: what a compressor writes
// that found no match. Every LZO1X decoder reads it.
base::Bytes lzo_literal_block(std::span<const uint8_t> data);

// A compressed entry: the segment count, the table (stored length, decoded length, offset after the table) and
// the segments. Empty data has no segments.
base::Bytes make_segments(std::span<const uint8_t> data, const RfaOptions& options);

// A whole archive holding `files` in the given order.
base::Bytes make_rfa(std::span<const RfaFile> files, const RfaOptions& options);

}  // namespace gamemaker
