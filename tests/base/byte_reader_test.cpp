/*
 * Reads short byte arrays through the byte reader and checks the decoded values, the error texts
 * and the position left behind. Reads advance one shared position, so the order of calls within a
 * test matters.
 */
#include "base/byte_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteReader, ReadsLittleEndianScalars) {
  std::vector<uint8_t> data = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0x3F, 0xFF};
  base::ByteReader r(data);
  EXPECT_EQ(*r.u32(), 0x04030201u);
  EXPECT_EQ(*r.f32(), 1.0f);
  EXPECT_EQ(*r.i8(), -1);
  EXPECT_TRUE(r.at_end());
}

TEST(ByteReader, TruncationNamesPositionAndNeed) {
  std::vector<uint8_t> data = {1, 2, 3};
  base::ByteReader r(data);
  ASSERT_TRUE(r.u16());
  auto v = r.u32();
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().text(), "truncated at 2 (+4)");
  EXPECT_EQ(r.pos(), 2u) << "a failed read consumes nothing";
  EXPECT_FALSE(r.bytes(2));
  EXPECT_FALSE(r.skip(2));
  // On three bytes, position 3 is the end and may be sought; 4 lies beyond it.
  EXPECT_FALSE(r.seek(4));
  EXPECT_TRUE(r.seek(3));
}

TEST(ByteReader, CountsAreCheckedAgainstLimitAndBytesLeft) {
  std::vector<uint8_t> data = {0x10, 0x00, 0x00, 0x00, 0xAA, 0xBB};
  base::ByteReader r(data);
  auto c = r.count("vertex", 15);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().text(), "vertex count 16 at 0");
  base::ByteReader r2(data);
  ASSERT_EQ(*r2.count("vertex", 16), 16u);
  // The count took four of the six bytes: 1 × 2 fits in the two left, 2 × 2 does not.
  EXPECT_TRUE(r2.need(1, 2));
  EXPECT_FALSE(r2.need(2, 2));
  EXPECT_FALSE(r2.need(UINT64_MAX, 8)) << "a huge count must not overflow the check";
}

}  // namespace
