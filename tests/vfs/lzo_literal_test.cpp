// The literal-run blocks that the Windows build's game maker writes in place of the reference compressor's: the
// decoder reads every length form back exactly, on every system.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "gamemaker/rfa_writer.h"
#include "gamemaker/samples.h"
#include "vfs/lzo.h"

namespace {

TEST(LzoLiteralBlock, DecodesToItsDataAcrossEveryLengthForm) {
  // 238 is the longest short run; 239 the shortest long one; 256 + 18 and 255 + 18 sit on either side of a
  // zero byte of the long form's length.
  for (size_t size : {1, 2, 3, 4, 17, 18, 19, 237, 238, 239, 240, 272, 273, 274, 528, 529, 4096, 0x8000, 100000}) {
    std::vector<uint8_t> data = gamemaker::sample_noise(size, size);
    std::vector<uint8_t> block = gamemaker::lzo_literal_block(data);
    auto got = lzo::decompress(block, data.size());
    ASSERT_TRUE(got) << size << ": " << got.error().text();
    EXPECT_EQ(*got, data) << size;
  }
}

}  // namespace
