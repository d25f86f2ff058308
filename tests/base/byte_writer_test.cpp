// The byte writer: little-endian scalars that the byte reader reads back, and floats kept bit for bit.
#include "base/byte_writer.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/byte_reader.h"

namespace {

TEST(ByteWriter, WritesLittleEndianThatTheReaderReadsBack) {
  base::ByteWriter w(64);
  w.u8(0xAB);
  w.u16(0x0102);
  w.u32(0x03040506);
  w.u64(0x0708090A0B0C0D0E);
  w.i32(-2);
  w.f32(1.0f);
  w.f64(-0.5);
  w.bytes(std::string_view("hi"));
  std::vector<uint8_t> out = w.take();
  EXPECT_EQ(out.size(), 1u + 2 + 4 + 8 + 4 + 4 + 8 + 2);
  // Compared with literal bytes because the round trip below would also pass if writer and reader
  // shared the same wrong byte order.
  EXPECT_EQ((std::vector<uint8_t>(out.begin(), out.begin() + 7)),
            (std::vector<uint8_t>{0xAB, 0x02, 0x01, 0x06, 0x05, 0x04, 0x03}));
  base::ByteReader r(out);
  EXPECT_EQ(*r.u8(), 0xAB);
  EXPECT_EQ(*r.u16(), 0x0102);
  EXPECT_EQ(*r.u32(), 0x03040506u);
  EXPECT_EQ(*r.u64(), 0x0708090A0B0C0D0Eu);
  EXPECT_EQ(*r.i32(), -2);
  EXPECT_EQ(*r.f32(), 1.0f);
  EXPECT_EQ(*r.f64(), -0.5);
  EXPECT_EQ(r.left(), 2u);
  EXPECT_EQ(w.size(), 0u) << "take leaves the writer empty";
}

TEST(ByteWriter, FloatsKeepTheirBitPatterns) {
  // The quiet bit, 0x00400000, is clear here. An operation that quiets the NaN would turn the
  // pattern into 0x7FE00001, and the third byte written would be E0 instead of A0.
  uint32_t payload_nan = 0x7FA00001;  // a signalling NaN with a payload
  float f;
  std::memcpy(&f, &payload_nan, 4);
  base::ByteWriter w;
  w.f32(f);
  std::vector<uint8_t> out = w.take();
  // The bytes are compared, not the floats, since a NaN is unequal even to itself.
  EXPECT_EQ(out, (std::vector<uint8_t>{0x01, 0x00, 0xA0, 0x7F}));
}

}  // namespace
