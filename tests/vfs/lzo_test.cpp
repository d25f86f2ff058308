// The LZO1X decoder against the reference library's compressors, and every way a block can be bad.
#include "vfs/lzo.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include "gamemaker/rfa_writer.h"
#include "gamemaker/samples.h"

namespace {

using gamemaker::RfaCompression;
using Bytes = std::vector<uint8_t>;
using Kind = lzo::LzoError::Kind;

Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes END_MARKER = bytes({0x11, 0x00, 0x00});

struct Sample {
  std::string name;
  Bytes data;
};

std::vector<Sample> samples() {
  std::vector<Sample> out;
  for (size_t size : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 64, 255, 1000, 4096, 65536, 200000}) {
    out.push_back({"text" + std::to_string(size), gamemaker::sample_text(size, size)});
    out.push_back({"binary" + std::to_string(size), gamemaker::sample_binary(size, size + 1)});
    out.push_back({"noise" + std::to_string(size), gamemaker::sample_noise(size, size + 2)});
  }
  out.push_back({"zeros", Bytes(100000, 0)});
  out.push_back({"pattern3", [] {
                   Bytes b(50000);
                   for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>("abc"[i % 3]);
                   return b;
                 }()});
  return out;
}

TEST(LzoDecompress, ReproducesWhatTheReferenceCompressorsCompressed) {
  for (const Sample& sample : samples()) {
    for (RfaCompression level : {RfaCompression::Lzo1x1, RfaCompression::Lzo1x999}) {
      Bytes block = gamemaker::lzo_compress(sample.data, level);
      auto got = lzo::decompress(block, sample.data.size());
      ASSERT_TRUE(got) << sample.name << ": " << got.error().text();
      EXPECT_TRUE(*got == sample.data) << sample.name << " level " << static_cast<int>(level);
    }
  }
}

TEST(LzoDecompress, GrowsPastTheUpFrontReservation) {
  // More than MAX_RESERVED_BYTES from a short block: the output grows as the input really produces bytes.
  Bytes data = gamemaker::sample_binary(lzo::MAX_RESERVED_BYTES + 12345, 7);
  Bytes block = gamemaker::lzo_compress(data, RfaCompression::Lzo1x1);
  auto got = lzo::decompress(block, data.size());
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_TRUE(*got == data);
}

TEST(LzoDecompress, HandWrittenBlocks) {
  Bytes abcd = bytes({'a', 'b', 'c', 'd'});
  // A first-byte literal run of 4, then the end marker; input after the marker is ignored.
  EXPECT_EQ(*lzo::decompress(concat({bytes({0x15}), abcd, END_MARKER}), 4), abcd);
  EXPECT_EQ(*lzo::decompress(concat({bytes({0x15}), abcd, END_MARKER, bytes({0xFF})}), 4), abcd);
  // Expected 0: empty, the input is not looked at.
  EXPECT_TRUE(lzo::decompress(END_MARKER, 0)->empty());
  EXPECT_TRUE(lzo::decompress({}, 0)->empty());
  // A long literal run: 18 + 255 for the zero byte + 5.
  Bytes run = gamemaker::sample_noise(278, 3);
  EXPECT_EQ(*lzo::decompress(concat({bytes({0x00, 0x00, 0x05}), run, END_MARKER}), 278), run);
  // A first-byte run of 1 then a 2-byte match from distance 1 (after trailing literals): "aaa".
  EXPECT_EQ(*lzo::decompress(concat({bytes({0x12, 'a', 0x00, 0x00}), END_MARKER}), 3), bytes({'a', 'a', 'a'}));
  // After a literal run a byte below 16 copies 3 bytes from beyond 0x800: needs 0x801 bytes behind it.
  Bytes long_run = gamemaker::sample_noise(0x801, 4);
  Bytes block = concat({bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF6}), long_run});
  ASSERT_EQ(18 + 255 * 7 + 0xF6, 0x801);
  block = concat({block, bytes({0x00, 0x00}), END_MARKER});
  Bytes want = concat({long_run, Bytes(long_run.begin(), long_run.begin() + 3)});
  EXPECT_EQ(*lzo::decompress(block, want.size()), want);
}

TEST(LzoDecompress, EveryErrorHasItsText) {
  struct Case {
    const char* what;
    Bytes block;
    size_t expected;
    Kind kind;
    const char* text;
  } cases[] = {
      {"empty input", {}, 1, Kind::InputOverrun, "LZO1X: InputOverrun"},
      {"literals cut short", bytes({0x15, 'a', 'b'}), 4, Kind::InputOverrun, "LZO1X: InputOverrun"},
      {"no end marker", bytes({0x15, 'a', 'b', 'c', 'd'}), 4, Kind::InputOverrun, "LZO1X: InputOverrun"},
      {"end marker cut", bytes({0x15, 'a', 'b', 'c', 'd', 0x11, 0x00}), 4, Kind::InputOverrun,
       "LZO1X: InputOverrun"},
      {"length extension never ends", bytes({0x00, 0x00, 0x00}), 100, Kind::InputOverrun, "LZO1X: InputOverrun"},
      {"literal run longer than expected", concat({bytes({0x15, 'a', 'b', 'c', 'd'}), END_MARKER}), 2,
       Kind::OutputOverrun, "LZO1X: OutputOverrun"},
      {"match longer than expected", concat({bytes({0x12, 'a', 0x00, 0x00}), END_MARKER}), 2, Kind::OutputOverrun,
       "LZO1X: OutputOverrun"},
      {"match before the first byte", concat({bytes({0x12, 'a', 0x04, 0x00}), END_MARKER}), 3,
       Kind::LookBehindOverrun, "LZO1X: LookBehindOverrun"},
      {"far match after a literal run", concat({bytes({0x15, 'a', 'b', 'c', 'd', 0x00, 0x00}), END_MARKER}), 7,
       Kind::LookBehindOverrun, "LZO1X: LookBehindOverrun"},
      {"end marker too early", END_MARKER, 3, Kind::ShortOutput, "LZO1X: ShortOutput { got: 0, expected: 3 }"},
      {"fewer bytes than expected", concat({bytes({0x15, 'a', 'b', 'c', 'd'}), END_MARKER}), 20, Kind::ShortOutput,
       "LZO1X: ShortOutput { got: 4, expected: 20 }"},
  };
  for (const Case& c : cases) {
    auto got = lzo::decompress(c.block, c.expected);
    ASSERT_FALSE(got) << c.what;
    EXPECT_EQ(got.error().kind, c.kind) << c.what;
    EXPECT_EQ(got.error().text(), c.text) << c.what;
  }
}

TEST(LzoDecompress, EveryTruncationAndWrongSizeFails) {
  Bytes data = gamemaker::sample_binary(5000, 11);
  Bytes block = gamemaker::lzo_compress(data, RfaCompression::Lzo1x999);
  for (size_t cut = 0; cut < block.size(); ++cut) {
    auto got = lzo::decompress(std::span(block).first(cut), data.size());
    ASSERT_FALSE(got) << cut;
    EXPECT_EQ(got.error().kind, Kind::InputOverrun) << cut;
  }
  EXPECT_EQ(lzo::decompress(block, data.size() - 1).error().kind, Kind::OutputOverrun);
  auto longer = lzo::decompress(block, data.size() + 1);
  EXPECT_EQ(longer.error().text(), "LZO1X: ShortOutput { got: 5000, expected: 5001 }");
}

TEST(LzoDecompress, AppendKeepsEarlierBytesAndUndoesFailures) {
  Bytes out = {1, 2, 3};
  Bytes data = gamemaker::sample_text(3000, 5);
  ASSERT_TRUE(lzo::decompress_append(gamemaker::lzo_compress(data, RfaCompression::Lzo1x1), data.size(), out));
  EXPECT_EQ(out, concat({bytes({1, 2, 3}), data}));
  Bytes before = out;
  EXPECT_FALSE(lzo::decompress_append(bytes({0x15, 'a'}), 4, out));
  EXPECT_EQ(out, before);
}

TEST(LzoDecompress, AppendingManyBlocksMovesTheBufferOnlyAFewTimes) {
  // An entry's segments append one after another to one buffer. Moving it for every block copies all earlier
  // bytes each time, so a small entry of many well-compressed segments would take hours to decode.
  Bytes data(4096, 0);
  Bytes block = gamemaker::lzo_compress(data, RfaCompression::Lzo1x999);
  Bytes out;
  int moves = 0;
  const uint8_t* at = nullptr;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(lzo::decompress_append(block, data.size(), out));
    if (out.data() != at) ++moves;
    at = out.data();
  }
  EXPECT_EQ(out.size(), 2000u * data.size());
  EXPECT_LE(moves, 40);
}

TEST(LzoDecompress, AgreesWithTheReferenceDecoderOnDamagedBlocks) {
  // Flip bytes of valid blocks: whenever the reference decoder produces exactly the expected bytes, so must we,
  // and whenever we succeed, the reference decoder agrees.
  ASSERT_EQ(lzo_init(), LZO_E_OK);
  Bytes data = gamemaker::sample_binary(3000, 13);
  Bytes block = gamemaker::lzo_compress(data, RfaCompression::Lzo1x999);
  for (size_t i = 0; i < block.size(); ++i) {
    for (uint8_t flip : {0x01, 0x10, 0x80, 0xFF}) {
      Bytes damaged = block;
      damaged[i] ^= flip;
      auto ours = lzo::decompress(damaged, data.size());
      Bytes theirs(data.size());
      lzo_uint theirs_len = theirs.size();
      int r = lzo1x_decompress_safe(damaged.data(), damaged.size(), theirs.data(), &theirs_len, nullptr);
      bool reference_ok = (r == LZO_E_OK || r == LZO_E_INPUT_NOT_CONSUMED) && theirs_len == data.size();
      ASSERT_EQ(bool(ours), reference_ok) << "byte " << i << " flip " << int(flip) << " reference " << r;
      if (ours) {
        EXPECT_TRUE(*ours == theirs) << "byte " << i;
      }
    }
  }
}

}  // namespace
