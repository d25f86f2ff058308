// AI path maps: per-level grids of small per-cell values (Pathfinding/Tank0Level0Map.raw and the like), stored in
// square tiles that either point into a palette of 32-bit patterns or carry their own bit-packed cells.
// A decoded PathMap always holds width × height cells, each below 2^bits.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace pathmap {

// The largest grid a path map may ask for. The header alone could ask for 2^18 × 2^18 cells (64 GiB) from a
// file of a few dozen bytes. The game's path maps have one cell per metre and its levels span a few
// kilometres, so 4096 × 4096 cells (16 MiB, a 4096 m level) is generous; a bigger grid is refused before
// anything is reserved.
inline constexpr uint64_t MAX_GRID_CELLS = uint64_t{4096} * 4096;

struct PathMap {
  uint64_t width = 0;          // cells per row
  uint64_t height = 0;         // rows
  uint32_t bits = 1;           // bits per cell in the file: 1, 2, 4 or 8
  std::vector<uint8_t> cells;  // width × height, row 0 first, column 0 first within a row [each < 2^bits]
};

struct Error {
  enum class Kind : uint8_t {
    Truncated,    // the file ends before a field: pos, need
    Header,       // a header field out of range: field = its name, value = its value
    TileCode,     // a tile code that names no palette entry: value = the code
    GridTooLarge  // the header asks for more than MAX_GRID_CELLS cells: value = the cell count
  };
  Kind kind = Kind::Truncated;
  uint64_t pos = 0;   // Truncated: where the failed read began
  uint64_t need = 0;  // Truncated: the bytes it needed
  int64_t value = 0;
  std::string_view field;  // Header: the first field out of range (a static text)

  std::string text() const;
};

// Decodes a whole path-map file. Bytes after the last tile are ignored.
tl::expected<PathMap, Error> read(std::span<const uint8_t> data);

}  // namespace pathmap
