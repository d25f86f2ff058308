// Arbitrary bytes as a cover cache file: a record that decodes must encode back to the bytes it was read from
// (without any bytes after it), and walking its points near a few spots (taken from the last bytes) must only
// yield points of the record within the radius.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nav/cover/cover.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoded = cover::decode(std::span(data, size));
  if (!decoded) return 0;
  const auto again = cover::encode(*decoded);
  if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0) __builtin_trap();
  const size_t tail = size < 36 ? size : 36;
  for (size_t at = size - tail; at + 12 <= size; at += 12) {
    float v[3];
    std::memcpy(v, data + at, sizeof v);
    cover::NearWalk walk = cover::points_near(*decoded, v[0], v[1], v[2]);
    size_t n = 0;
    while (const cover::CoverPoint* p = cover::next_near(walk)) {
      if (p < decoded->points.data() || p >= decoded->points.data() + decoded->points.size()) __builtin_trap();
      if (!(std::hypot(p->pos[0] - v[0], p->pos[2] - v[1]) <= v[2])) __builtin_trap();
      if (++n > decoded->points.size()) __builtin_trap();
    }
  }
  return 0;
}
