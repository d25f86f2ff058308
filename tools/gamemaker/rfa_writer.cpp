// The .rfa writer: segments compressed by `lzo_compress` (lzo_reference.cpp, or lzo_stand_in.cpp where the
// reference library is not available), the segment tables and the directory.
#include "gamemaker/rfa_writer.h"

#include <algorithm>

#include "base/rows.h"
#include "gamemaker/byte_writer.h"

namespace gamemaker {

// Builds archives in memory. make_rfa writes an eight-byte header, the data of the files and last
// the directory; when compression is on, each file first passes through make_segments, which cuts
// it into blocks behind a table. Lengths and offsets are 32-bit fields, so a whole archive has to
// stay below 4 GiB.
base::Bytes make_segments(std::span<const uint8_t> data, const RfaOptions& options) {
  if (options.segment_bytes == 0) base::fail("make_segments: segment_bytes must be positive");
  std::vector<base::Bytes> blocks;
  std::vector<uint32_t> decoded;
  // 70000 bytes at 0x8000 per segment give pieces of 32768, 32768 and 4464. Empty data skips the
  // loop and leaves just a zero count.
  for (size_t at = 0; at < data.size(); at += options.segment_bytes) {
    auto piece = data.subspan(at, std::min<size_t>(options.segment_bytes, data.size() - at));
    blocks.push_back(lzo_compress(piece, options.compression));
    decoded.push_back(static_cast<uint32_t>(piece.size()));
  }
  // Offsets count from the end of the table; lay the blocks out in the chosen order.
  std::vector<uint32_t> offsets(blocks.size());
  uint32_t next = 0;
  for (size_t k = 0; k < blocks.size(); ++k) {
    // Three blocks in reverse are placed 2, 1, 0, while offsets stays indexed by segment number.
    size_t i = options.reverse_segments ? blocks.size() - 1 - k : k;
    offsets[i] = next;
    next += static_cast<uint32_t>(blocks[i].size());
  }
  ByteWriter out;
  out.u32(static_cast<uint32_t>(blocks.size()));
  for (size_t i = 0; i < blocks.size(); ++i) {
    out.u32(static_cast<uint32_t>(blocks[i].size()));
    out.u32(decoded[i]);
    out.u32(offsets[i]);
  }
  // Must visit the blocks in the same order as the offset loop, or the table points at the wrong
  // ones.
  for (size_t k = 0; k < blocks.size(); ++k) {
    out.bytes(blocks[options.reverse_segments ? blocks.size() - 1 - k : k]);
  }
  return out.take();
}

base::Bytes make_rfa(std::span<const RfaFile> files, const RfaOptions& options) {
  const bool compressed = options.compression != RfaCompression::None;
  ByteWriter out;
  out.u32(0);  // directory offset, filled in below
  out.u32(compressed ? 1 : 0);
  struct Placed {
    uint32_t stored = 0;
    uint32_t offset = 0;
  };
  std::vector<Placed> placed;
  for (const RfaFile& file : files) {
    // Taken before the data is written, so it is the entry's start counted from the archive's
    // first byte.
    Placed p{.offset = static_cast<uint32_t>(out.size())};
    if (compressed) {
      base::Bytes stored = make_segments(file.data, options);
      p.stored = static_cast<uint32_t>(stored.size());
      out.bytes(stored);
    } else {
      p.stored = static_cast<uint32_t>(file.data.size());
      out.bytes(file.data);
    }
    placed.push_back(p);
  }
  // The directory starts where the data ends, which is known only now.
  out.put_u32_at(0, static_cast<uint32_t>(out.size()));
  out.u32(static_cast<uint32_t>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    out.u32(static_cast<uint32_t>(files[i].name.size()));
    out.bytes(files[i].name);
    // For a compressed entry this length includes the segment table; otherwise it equals the data
    // size written next.
    out.u32(placed[i].stored);
    out.u32(static_cast<uint32_t>(files[i].data.size()));
    out.u32(placed[i].offset);
    out.zeros(12);
  }
  return out.take();
}

}  // namespace gamemaker
