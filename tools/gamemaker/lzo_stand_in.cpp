// The compressor of the Windows build, which has no reference LZO library: every segment is one literal run.
// Archives stay valid LZO1X archives, only larger; comparisons with the reference compressor run on Linux.
#include "base/rows.h"
#include "gamemaker/rfa_writer.h"

namespace gamemaker {

base::Bytes lzo_compress(std::span<const uint8_t> data, RfaCompression level) {
  if (level == RfaCompression::None) base::fail("lzo_compress needs a compression level");
  return lzo_literal_block(data);
}

}  // namespace gamemaker
