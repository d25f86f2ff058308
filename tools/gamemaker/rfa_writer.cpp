// The .rfa writer and the LZO1X compression of segments through the reference library, which the game's own
// archives were made with. Only tools and tests link the reference library; the game server decodes with its own.
#include "gamemaker/rfa_writer.h"

#include <algorithm>
#include <mutex>

#include <lzo/lzo1x.h>

#include "base/rows.h"
#include "gamemaker/byte_writer.h"

namespace gamemaker {

namespace {

void init_lzo() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (lzo_init() != LZO_E_OK) base::fail("the LZO library failed to initialise");
  });
}

}  // namespace

base::Bytes lzo_compress(std::span<const uint8_t> data, RfaCompression level) {
  init_lzo();
  base::Bytes out(data.size() + data.size() / 16 + 64 + 3);
  lzo_uint out_len = out.size();
  int result = LZO_E_ERROR;
  switch (level) {
    case RfaCompression::Lzo1x1: {
      std::vector<lzo_align_t> work(LZO1X_1_MEM_COMPRESS / sizeof(lzo_align_t) + 1);
      result = lzo1x_1_compress(data.data(), data.size(), out.data(), &out_len, work.data());
      break;
    }
    case RfaCompression::Lzo1x999: {
      std::vector<lzo_align_t> work(LZO1X_999_MEM_COMPRESS / sizeof(lzo_align_t) + 1);
      result = lzo1x_999_compress(data.data(), data.size(), out.data(), &out_len, work.data());
      break;
    }
    case RfaCompression::None: base::fail("lzo_compress needs a compression level");
  }
  if (result != LZO_E_OK) base::fail("the LZO library failed to compress");
  out.resize(out_len);
  return out;
}

base::Bytes make_segments(std::span<const uint8_t> data, const RfaOptions& options) {
  if (options.segment_bytes == 0) base::fail("make_segments: segment_bytes must be positive");
  std::vector<base::Bytes> blocks;
  std::vector<uint32_t> decoded;
  for (size_t at = 0; at < data.size(); at += options.segment_bytes) {
    auto piece = data.subspan(at, std::min<size_t>(options.segment_bytes, data.size() - at));
    blocks.push_back(lzo_compress(piece, options.compression));
    decoded.push_back(static_cast<uint32_t>(piece.size()));
  }
  // Offsets count from the end of the table; lay the blocks out in the chosen order.
  std::vector<uint32_t> offsets(blocks.size());
  uint32_t next = 0;
  for (size_t k = 0; k < blocks.size(); ++k) {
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
  out.put_u32_at(0, static_cast<uint32_t>(out.size()));
  out.u32(static_cast<uint32_t>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    out.u32(static_cast<uint32_t>(files[i].name.size()));
    out.bytes(files[i].name);
    out.u32(placed[i].stored);
    out.u32(static_cast<uint32_t>(files[i].data.size()));
    out.u32(placed[i].offset);
    out.zeros(12);
  }
  return out.take();
}

}  // namespace gamemaker
