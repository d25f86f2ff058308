// Writer of AI path-map files: a grid of small cell values stored in square tiles, uniform tiles as codes into
// a palette of 32-bit patterns, the others as their own bit-packed words. The bytes are exactly the layout the
// path-map reader decodes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace gamemaker {

// The header's five fields (all log2).
struct PathMapShape {
  uint32_t tile_cols_log2 = 0;   // tile columns [0, 8]
  uint32_t tile_rows_log2 = 0;   // tile rows [0, 8]
  uint32_t tile_units_log2 = 0;  // a tile's side in base units [0, 10]
  uint32_t cell_units_log2 = 0;  // a cell's side in base units [0, tile_units_log2]
  uint32_t bits_log2 = 0;        // bits per cell: 0 → 1, 1 → 2, 2 → 4, 3 → 8
  bool palette = true;           // uniform tiles as palette codes; false writes every tile's own words

  uint64_t width() const { return uint64_t{1} << (tile_cols_log2 + tile_units_log2 - cell_units_log2); }
  uint64_t height() const { return uint64_t{1} << (tile_rows_log2 + tile_units_log2 - cell_units_log2); }
};

// Encodes `cells` (width × height of the shape, row-major, each below 2^bits). Tiles run row by row; the
// palette holds one pattern per distinct uniform value, in order of first use. A shape out of range, a cell
// count that does not match it or a value too wide for the bits is a misuse that stops the program.
std::vector<uint8_t> pathmap_bytes(const PathMapShape& shape, std::span<const uint8_t> cells);

}  // namespace gamemaker
