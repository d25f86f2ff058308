// Decoding of path-map files. The header is checked (ranges, then the grid against MAX_GRID_CELLS), every
// count against the bytes left before anything is reserved, and the grid is built in one pass. Uniform tiles
// are never expanded: a tile keeps a reference to its one palette word, so memory stays proportional to the
// file plus the grid.
#include "formats/pathmap.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/byte_reader.h"

namespace pathmap {
namespace {

// Where a tile's words start in the word list. An explicit tile owns n words from there; a uniform tile's n
// words would all be the one palette word at `first`, so it is never expanded.
struct TileWords {
  uint64_t first = 0;
  bool uniform = false;
};

tl::unexpected<Error> truncated(const base::ReadError& e) {
  return tl::unexpected(Error{.kind = Error::Kind::Truncated, .pos = e.pos, .need = e.need});
}

}  // namespace

std::string Error::text() const {
  switch (kind) {
    case Kind::Truncated: return fmt::format("truncated at {} (+{})", pos, need);
    case Kind::Header: return fmt::format("header out of range ({} {})", field, value);
    case Kind::TileCode: return fmt::format("tile code {} names no palette entry", value);
    case Kind::GridTooLarge: return fmt::format("grid of {} cells is larger than {}", value, MAX_GRID_CELLS);
  }
  return "invalid path map";
}

tl::expected<PathMap, Error> read(std::span<const uint8_t> data) {
  base::ByteReader r(data);
  if (auto ok = r.need(5, 4); !ok) return truncated(ok.error());
  uint32_t a = *r.u32();  // log2 of tile columns
  uint32_t b = *r.u32();  // log2 of tile rows
  uint32_t c = *r.u32();  // log2 of a tile's side in base units
  uint32_t d = *r.u32();  // log2 of a cell's side in base units
  uint32_t e = *r.u32();  // log2 of bits per cell
  // The first field out of range is named with its value; a cell larger than its tile (d > c) names d.
  const struct {
    std::string_view name;
    uint32_t value;
    uint32_t max;
  } fields[] = {{"tile_columns_log2", a, 8},
                {"tile_rows_log2", b, 8},
                {"tile_side_log2", c, 10},
                {"cell_side_log2", d, std::min<uint32_t>(c, 10)},
                {"bits_per_cell_log2", e, 3}};
  for (const auto& field : fields) {
    if (field.value > field.max) {
      return tl::unexpected(Error{.kind = Error::Kind::Header, .value = field.value, .field = field.name});
    }
  }
  auto f = r.i32();
  if (!f) return truncated(f.error());
  uint32_t palette_size = *f < 0 ? 0 : static_cast<uint32_t>(*f);

  uint32_t side_log2 = c - d;  // a tile is 2^side_log2 cells a side
  uint32_t cells_log2 = a + b + 2 * side_log2;
  if ((uint64_t{1} << cells_log2) > MAX_GRID_CELLS) {  // the ranges above keep cells_log2 at most 36
    return tl::unexpected(Error{.kind = Error::Kind::GridTooLarge, .value = int64_t{1} << cells_log2});
  }
  // Words per tile: enough for its cells, never fewer than 2.
  uint32_t n = uint32_t{1} << std::max<int>(static_cast<int>(e + 2 * side_log2) - 5, 1);

  // The palette and every explicit tile's words go into one list; the palette comes first.
  if (auto ok = r.need(palette_size, 4); !ok) return truncated(ok.error());
  std::vector<uint32_t> words;
  words.reserve(palette_size);
  for (uint32_t j = 0; j < palette_size; ++j) words.push_back(*r.u32());

  uint32_t tile_count = uint32_t{1} << (a + b);
  std::vector<TileWords> tiles;
  tiles.reserve(std::min<size_t>(tile_count, r.left() / 4));  // each tile takes at least its 4-byte code
  for (uint32_t i = 0; i < tile_count; ++i) {
    auto code = r.i32();
    if (!code) return truncated(code.error());
    if (*code < 0) {
      auto block = r.bytes(size_t{n} * 4);
      if (!block) return truncated(block.error());
      tiles.push_back(TileWords{.first = words.size()});
      base::ByteReader br(*block);
      for (uint32_t w = 0; w < n; ++w) words.push_back(*br.u32());
    } else if (static_cast<uint32_t>(*code) < palette_size) {
      tiles.push_back(TileWords{.first = static_cast<uint64_t>(*code), .uniform = true});
    } else {
      return tl::unexpected(Error{.kind = Error::Kind::TileCode, .value = *code});
    }
  }

  PathMap map{
      .width = uint64_t{1} << (a + side_log2),
      .height = uint64_t{1} << (b + side_log2),
      .bits = uint32_t{1} << e,
      .cells = {},
  };
  map.cells.resize(map.width * map.height);

  // Cell q of a tile (q = row in tile × side + column in tile) sits in the tile's word q >> (5 - e) at bit
  // (q mod 2^(5 - e)) × 2^e. A uniform tile's words all equal its palette word, so its word index is masked
  // to 0; an explicit tile's index stays below n because a tile has at most n × 2^(5 - e) cells.
  uint32_t per_word_log2 = 5 - e;
  uint32_t slot_mask = (uint32_t{1} << per_word_log2) - 1;
  uint32_t value_mask = (uint32_t{1} << map.bits) - 1;
  uint64_t side = uint64_t{1} << side_log2;
  uint64_t tiles_across = uint64_t{1} << a;
  uint8_t* out = map.cells.data();
  for (uint64_t row = 0; row < map.height; ++row) {
    // Tiles run row by row: tile row × 2^a + tile column (also when a and b differ).
    uint64_t tile_row = row >> side_log2;
    uint64_t q_row = (row & (side - 1)) << side_log2;
    for (uint64_t tc = 0; tc < tiles_across; ++tc) {
      const TileWords& tile = tiles[tile_row * tiles_across + tc];
      const uint32_t* tile_words = words.data() + tile.first;
      uint64_t word_mask = tile.uniform ? 0 : ~uint64_t{0};
      for (uint64_t k = 0; k < side; ++k) {
        uint64_t q = q_row + k;
        uint32_t word = tile_words[(q >> per_word_log2) & word_mask];
        uint32_t bit = static_cast<uint32_t>(q & slot_mask) << e;
        *out++ = static_cast<uint8_t>((word >> bit) & value_mask);
      }
    }
  }
  return map;
}

}  // namespace pathmap
