#include "formats/pathmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gamemaker/pathmap_writer.h"

namespace {

using Kind = pathmap::Error::Kind;

// Little-endian 32-bit words as file bytes.
std::vector<uint8_t> le(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  return out;
}

std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PathMap, OneUniformTile) {
  // a = b = 0, c = 3, d = 0, e = 0, one palette word of all ones, one tile with code 0: 8 × 8 ones.
  auto map = pathmap::read(le({0, 0, 3, 0, 0, 1, 0xFFFFFFFF, 0}));
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_EQ(map->width, 8u);
  EXPECT_EQ(map->height, 8u);
  EXPECT_EQ(map->bits, 1u);
  EXPECT_EQ(map->cells, std::vector<uint8_t>(64, 1));
}

TEST(PathMap, ExplicitTileOfTwoBitCells) {
  // e = 1, one tile with code -1 and its 4 words: cell q takes bits 2(q mod 16) and 2(q mod 16) + 1 of word q >> 4.
  const std::vector<uint32_t> words = {0x1B1B1B1B, 0xE4E4E4E4, 0x00FF00FF, 0x12345678};
  auto map = pathmap::read(cat(le({0, 0, 3, 0, 1, 0, 0xFFFFFFFF}), le({words[0], words[1], words[2], words[3]})));
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_EQ(map->bits, 2u);
  ASSERT_EQ(map->cells.size(), 64u);
  for (uint32_t q = 0; q < 64; ++q) {
    uint32_t r = q / 8, x = q % 8;
    EXPECT_EQ(map->cells[r * 8 + x], (words[q >> 4] >> (2 * (q % 16))) & 3) << "cell " << q;
  }
}

TEST(PathMap, HeaderAndTileErrors) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Kind kind;
    int64_t value;
    const char* text;
  };
  for (const auto& c : std::vector<Case>{
           {"19 bytes", std::vector<uint8_t>(19), Kind::Truncated, 0, "truncated at 0 (+20)"},
           {"no palette size", le({0, 0, 3, 0, 0}), Kind::Truncated, 0, "truncated at 20 (+4)"},
           // The error names the field out of range and its value, not the fifth field's.
           {"e = 4", le({0, 0, 3, 0, 4, 0}), Kind::Header, 4, "header out of range (bits_per_cell_log2 4)"},
           {"d > c", le({0, 0, 3, 4, 2, 0}), Kind::Header, 4, "header out of range (cell_side_log2 4)"},
           {"a = 9", le({9, 0, 3, 0, 1}), Kind::Header, 9, "header out of range (tile_columns_log2 9)"},
           {"b = 9", le({0, 9, 3, 0, 1}), Kind::Header, 9, "header out of range (tile_rows_log2 9)"},
           {"c = 11", le({0, 0, 11, 0, 0}), Kind::Header, 11, "header out of range (tile_side_log2 11)"},
           {"tile code = palette size", le({0, 0, 3, 0, 0, 1, 0xFFFFFFFF, 1}), Kind::TileCode, 1,
            "tile code 1 names no palette entry"},
           {"negative palette size is empty", le({0, 0, 3, 0, 0, 0xFFFFFFFE, 0}), Kind::TileCode, 0,
            "tile code 0 names no palette entry"},
           {"missing palette word", le({0, 0, 3, 0, 0, 2, 7}), Kind::Truncated, 0, "truncated at 24 (+8)"},
           {"missing tile", le({0, 1, 3, 0, 0, 1, 7, 0}), Kind::Truncated, 0, "truncated at 32 (+4)"},
           {"explicit tile short of its words", le({0, 0, 3, 0, 1, 0, 0xFFFFFFFF, 1, 2, 3}), Kind::Truncated, 0,
            "truncated at 28 (+16)"},
       }) {
    auto map = pathmap::read(c.bytes);
    ASSERT_FALSE(map) << c.what;
    EXPECT_EQ(map.error().kind, c.kind) << c.what;
    if (c.kind != Kind::Truncated) {
      EXPECT_EQ(map.error().value, c.value) << c.what;
    }
    EXPECT_EQ(map.error().text(), c.text) << c.what;
  }
}

TEST(PathMap, NegativePaletteSizeReadsAsEmpty) {
  auto map = pathmap::read(cat(le({0, 0, 1, 0, 0, 0x80000000, 0xFFFFFFFF}), le({0b1010, 0})));
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_EQ(map->cells, (std::vector<uint8_t>{0, 1, 0, 1}));
}

TEST(PathMap, TrailingBytesAreIgnored) {
  auto map = pathmap::read(cat(le({0, 0, 3, 0, 0, 1, 0xFFFFFFFF, 0}), {1, 2, 3}));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->cells, std::vector<uint8_t>(64, 1));
}

TEST(PathMap, TilesRunRowByRowWhenColumnsAndRowsDiffer) {
  // Two tile columns (a = 1), one tile row; 2 × 2 cells per tile, 8 bits each: palette values 5 and 9.
  auto map = pathmap::read(le({1, 0, 1, 0, 3, 2, 0x05050505, 0x09090909, 1, 0}));
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_EQ(map->width, 4u);
  EXPECT_EQ(map->height, 2u);
  EXPECT_EQ(map->cells, (std::vector<uint8_t>{9, 9, 5, 5, 9, 9, 5, 5}));
  // One tile column, two tile rows: the first tile is the top one.
  auto tall = pathmap::read(le({0, 1, 1, 0, 3, 2, 0x05050505, 0x09090909, 1, 0}));
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->cells, (std::vector<uint8_t>{9, 9, 9, 9, 5, 5, 5, 5}));
}

TEST(PathMap, EveryTruncationIsAnError) {
  std::vector<uint8_t> cells(32 * 32);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = (i / 32 + i % 32 * 3) % 7 < 2 ? 3 : 0;
  auto bytes = gamemaker::pathmap_bytes(
      {.tile_cols_log2 = 2, .tile_rows_log2 = 2, .tile_units_log2 = 3, .cell_units_log2 = 0, .bits_log2 = 1}, cells);
  ASSERT_TRUE(pathmap::read(bytes));
  for (size_t n = 0; n < bytes.size(); ++n) {
    auto map = pathmap::read(std::span(bytes).first(n));
    ASSERT_FALSE(map) << n << " of " << bytes.size() << " bytes";
    EXPECT_EQ(map.error().kind, Kind::Truncated) << n;
  }
}

// The header alone used to decide the memory: a grid of 2^36 cells, and every palette word expanded to a
// whole tile's words, before anything was checked against the file.
TEST(PathMap, HugeGridsAreRefusedBeforeAnythingIsReserved) {
  auto huge = pathmap::read(le({8, 8, 10, 0, 3, 0}));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().kind, Kind::GridTooLarge);
  EXPECT_EQ(huge.error().value, int64_t{1} << 36);
  EXPECT_EQ(huge.error().text(), "grid of 68719476736 cells is larger than 16777216");

  // One step over the limit: 8192 × 4096 cells.
  auto over = pathmap::read(le({3, 2, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind, Kind::GridTooLarge);

  // Exactly at the limit, 4096 × 4096 cells from 4 × 4 uniform tiles in quadrants of zeros and ones, reads.
  auto at = pathmap::read(le({2, 2, 10, 0, 0, 2, 0, 0xFFFFFFFF, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0}));
  ASSERT_TRUE(at) << at.error().text();
  EXPECT_EQ(at->width, 4096u);
  EXPECT_EQ(at->height, 4096u);
  EXPECT_EQ(at->cells.size(), pathmap::MAX_GRID_CELLS);
  EXPECT_EQ(at->cells[0], 0);
  EXPECT_EQ(at->cells[2048], 1);
  EXPECT_EQ(at->cells[2048 * 4096], 1);
  EXPECT_EQ(at->cells[2048 * 4096 + 2048], 0);
}

TEST(PathMap, PaletteCountIsCheckedAgainstTheFile) {
  // A palette of 2^31 - 1 words, each of which would stand for 2^18 words (1 MiB) when expanded.
  auto map = pathmap::read(le({0, 0, 10, 0, 3, 0x7FFFFFFF, 1, 2, 3}));
  ASSERT_FALSE(map);
  EXPECT_EQ(map.error().kind, Kind::Truncated);
  EXPECT_EQ(map.error().text(), "truncated at 24 (+8589934588)");
}

TEST(PathMap, LargePaletteOfLargeTilesStaysSmall) {
  // 1000 palette words with 2^18 words per tile would expand to 1 GiB; the last entry decodes without that.
  std::vector<uint8_t> bytes = le({0, 0, 10, 0, 3, 1000});
  for (uint32_t j = 0; j < 1000; ++j) bytes = cat(bytes, le({(j & 0xFF) * 0x01010101u}));
  bytes = cat(bytes, le({999}));
  auto map = pathmap::read(bytes);
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_EQ(map->width, 1024u);
  EXPECT_EQ(map->bits, 8u);
  EXPECT_EQ(map->cells, std::vector<uint8_t>(1024 * 1024, 999 & 0xFF));
}

// Round trips through the game maker's writer: every bit width, several tile and cell sizes, uniform and
// mixed tiles, palettes on and off.
TEST(PathMap, RoundTripsThroughTheWriter) {
  struct Shape {
    uint32_t a, b, c, d;
  };
  std::mt19937 rng(1942);
  int cases = 0;
  for (uint32_t e = 0; e <= 3; ++e) {
    for (auto s : {Shape{0, 0, 0, 0}, Shape{2, 2, 1, 0}, Shape{1, 1, 3, 1}, Shape{3, 3, 3, 0}, Shape{1, 2, 5, 0},
                   Shape{2, 1, 6, 2}, Shape{0, 0, 10, 4}}) {
      for (bool palette : {true, false}) {
        gamemaker::PathMapShape shape{.tile_cols_log2 = s.a, .tile_rows_log2 = s.b, .tile_units_log2 = s.c,
                                      .cell_units_log2 = s.d, .bits_log2 = e, .palette = palette};
        uint64_t w = shape.width(), h = shape.height(), side = uint64_t{1} << (s.c - s.d);
        uint32_t top = (1u << (1u << e)) - 1;
        // Mixed: each tile is either one value (chosen per tile) or noise.
        std::vector<uint8_t> cells(w * h);
        for (uint64_t r = 0; r < h; ++r) {
          for (uint64_t x = 0; x < w; ++x) {
            uint64_t tile = (r / side) * 977 + x / side;
            bool noisy = tile % 3 == 1;
            cells[r * w + x] = static_cast<uint8_t>(noisy ? rng() % (top + 1) : tile * 5 % (top + 1));
          }
        }
        for (const auto& grid : {cells, std::vector<uint8_t>(w * h, static_cast<uint8_t>(top))}) {
          auto bytes = gamemaker::pathmap_bytes(shape, grid);
          auto map = pathmap::read(bytes);
          ASSERT_TRUE(map) << map.error().text();
          EXPECT_EQ(map->width, w);
          EXPECT_EQ(map->height, h);
          EXPECT_EQ(map->bits, 1u << e);
          EXPECT_EQ(map->cells, grid) << "e " << e << " shape " << s.a << s.b << s.c << s.d << " palette " << palette;
          ++cases;
        }
      }
    }
  }
  EXPECT_EQ(cases, 4 * 7 * 2 * 2);
}

TEST(PathMap, WriterUsesThePaletteForUniformTilesOnly) {
  // 2 × 1 tiles of 4 × 4 one-bit cells: the left one all ones, the right one mixed.
  std::vector<uint8_t> cells(8 * 4, 1);
  cells[5] = 0;
  gamemaker::PathMapShape shape{.tile_cols_log2 = 1, .tile_rows_log2 = 0, .tile_units_log2 = 2, .bits_log2 = 0};
  auto bytes = gamemaker::pathmap_bytes(shape, cells);
  // header, palette size 1, the all-ones word, code 0, code -1 and n = 2 words.
  EXPECT_EQ(bytes, cat(le({1, 0, 2, 0, 0, 1, 0xFFFFFFFF, 0, 0xFFFFFFFF}), le({0xFFFD, 0})));
  EXPECT_EQ(pathmap::read(bytes)->cells, cells);
}

}  // namespace
