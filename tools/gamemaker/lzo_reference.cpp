// LZO1X compression through the reference library, which the game's own archives were made with. Only tools and
// tests link the reference library; the game server decodes with its own decoder.
#include <mutex>
#include <vector>

#include <lzo/lzo1x.h>

#include "base/rows.h"
#include "gamemaker/rfa_writer.h"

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

}  // namespace gamemaker
