// An LZO1X block made of one literal run and the end marker. The first byte 17 + n announces a run of n ≤ 238
// literals; a longer run starts with byte 0, whose length goes on in zero bytes worth 255 each and one last
// non-zero byte: n = 3 + 15 + 255 × zeros + last. The end marker is a far match of distance 0: 0x11 0x00 0x00.
#include "gamemaker/rfa_writer.h"

namespace gamemaker {

base::Bytes lzo_literal_block(std::span<const uint8_t> data) {
  constexpr size_t SHORT_RUN_MAX = 238;  // 255 - 17
  base::Bytes out;
  out.reserve(data.size() + data.size() / 255 + 8);
  size_t n = data.size();
  if (n == 0) {
    // Nothing to copy: the end marker alone.
  } else if (n <= SHORT_RUN_MAX) {
    out.push_back(static_cast<uint8_t>(17 + n));
  } else {
    out.push_back(0);
    size_t rest = n - 3 - 15;
    while (rest > 255) {
      out.push_back(0);
      rest -= 255;
    }
    out.push_back(static_cast<uint8_t>(rest));
  }
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), {0x11, 0x00, 0x00});
  return out;
}

}  // namespace gamemaker
