// Fuzzes the LZO1X decoder: the first two bytes give the expected size, the rest is the block. Whenever the
// reference library's safe decoder produces exactly the expected bytes, ours must produce the same bytes, and
// whenever ours succeeds, the reference decoder must agree.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <lzo/lzo1x.h>

#include "vfs/lzo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (lzo_init() != LZO_E_OK) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t expected = data[0] | (size_t{data[1]} << 8);
  const uint8_t* block = data + 2;
  const size_t block_size = size - 2;

  auto ours = lzo::decompress({block, block_size}, expected);
  if (ours && ours->size() != expected) std::abort();
  if (expected == 0) return 0;  // ours does not look at the block then; the reference decoder does

  std::vector<uint8_t> theirs(expected);
  lzo_uint theirs_len = expected;
  int r = lzo1x_decompress_safe(block, block_size, theirs.data(), &theirs_len, nullptr);
  bool reference_ok = (r == LZO_E_OK || r == LZO_E_INPUT_NOT_CONSUMED) && theirs_len == expected;
  if (bool(ours) != reference_ok) std::abort();
  if (ours && std::memcmp(ours->data(), theirs.data(), expected) != 0) std::abort();
  return 0;
}
