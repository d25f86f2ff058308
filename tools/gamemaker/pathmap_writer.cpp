// Path-map encoding: header, palette of uniform-tile patterns, then one record per tile (a palette code, or -1
// followed by the tile's words). A tile has at least two words even when its cells fill fewer.
#include "gamemaker/pathmap_writer.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/rows.h"

namespace gamemaker {
namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> pathmap_bytes(const PathMapShape& shape, std::span<const uint8_t> cells) {
  const uint32_t a = shape.tile_cols_log2, b = shape.tile_rows_log2, c = shape.tile_units_log2,
                 d = shape.cell_units_log2, e = shape.bits_log2;
  if (a > 8 || b > 8 || c > 10 || d > c || e > 3) base::fail("pathmap_bytes: shape out of range");
  const uint64_t width = shape.width(), height = shape.height();
  if (cells.size() != width * height) {
    base::fail(fmt::format("pathmap_bytes: {} cells for a {} x {} grid", cells.size(), width, height));
  }
  const uint32_t bits = uint32_t{1} << e;
  if (std::any_of(cells.begin(), cells.end(), [&](uint8_t v) { return bits < 8 && (v >> bits) != 0; })) {
    base::fail(fmt::format("pathmap_bytes: a cell value does not fit {} bits", bits));
  }

  const uint32_t side_log2 = c - d;
  const uint64_t side = uint64_t{1} << side_log2;
  const uint32_t per_word_log2 = 5 - e;
  const uint32_t n = uint32_t{1} << std::max<int>(static_cast<int>(e + 2 * side_log2) - 5, 1);
  const uint64_t tiles_across = uint64_t{1} << a, tiles_down = uint64_t{1} << b;

  // One record per tile: its uniform value, or its own words.
  struct Tile {
    int value = -1;  // the tile's one value when uniform and palettes are used
    std::vector<uint32_t> words;
  };
  std::vector<Tile> tiles;
  std::vector<uint8_t> palette_values;
  for (uint64_t tr = 0; tr < tiles_down; ++tr) {
    for (uint64_t tc = 0; tc < tiles_across; ++tc) {
      auto cell = [&](uint64_t q) {
        uint64_t row = tr * side + (q >> side_log2), col = tc * side + (q & (side - 1));
        return cells[row * width + col];
      };
      Tile tile;
      bool uniform = true;
      for (uint64_t q = 1; q < side * side && uniform; ++q) uniform = cell(q) == cell(0);
      if (uniform && shape.palette) {
        tile.value = cell(0);
        if (std::find(palette_values.begin(), palette_values.end(), cell(0)) == palette_values.end()) {
          palette_values.push_back(cell(0));
        }
      } else {
        tile.words.assign(n, 0);
        for (uint64_t q = 0; q < side * side; ++q) {
          tile.words[q >> per_word_log2] |= uint32_t{cell(q)} << ((q & ((1u << per_word_log2) - 1)) << e);
        }
      }
      tiles.push_back(std::move(tile));
    }
  }

  std::vector<uint8_t> out;
  for (uint32_t field : {a, b, c, d, e}) put_u32(out, field);
  put_u32(out, static_cast<uint32_t>(palette_values.size()));
  for (uint8_t v : palette_values) {
    uint32_t word = 0;
    for (uint32_t slot = 0; slot < (1u << per_word_log2); ++slot) word |= uint32_t{v} << (slot << e);
    put_u32(out, word);
  }
  for (const Tile& tile : tiles) {
    if (tile.value >= 0) {
      auto code = std::find(palette_values.begin(), palette_values.end(), tile.value) - palette_values.begin();
      put_u32(out, static_cast<uint32_t>(code));
    } else {
      put_u32(out, 0xFFFFFFFFu);  // -1: the tile's own words follow
      for (uint32_t w : tile.words) put_u32(out, w);
    }
  }
  return out;
}

}  // namespace gamemaker
