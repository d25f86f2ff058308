// Bot memory: what earlier games taught about a level, one JSON file per level in the memory folder, read (never
// written) and turned into tolls on the navigation mesh's polygons where a side died more often than on average.
// A file that does not parse or does not fit the level is left aside with a message; the bots then go without.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "sim/bot_view.h"
#include "sim/once_slot.h"

namespace navmesh {
struct NavMesh;
}

namespace memory {

inline constexpr uint32_t MEMORY_FORMAT = 2;
inline constexpr float FLAG_MATCH_M = 2.0f;                  // a stored flag may lie this far from the level's
inline constexpr size_t MAX_NESTING = 16;                    // a file nests no deeper than this
inline constexpr uint64_t MAX_FILE_BYTES = 64u << 20;        // a larger file is not read

// One learned cell [i, j, a, b, c, d]: column and row of the cell, four figures; d the deaths over the mean.
struct Cell {
  int32_t i = 0;
  int32_t j = 0;
  float a = 0, b = 0, c = 0, d = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Layer {
  float mean = 0;  // the level's mean per cell
  std::vector<Cell> cells;
  friend bool operator==(const Layer&, const Layer&) = default;
};

struct Side {
  Layer foot;
  Layer vehicle;  // read and kept, not used
  friend bool operator==(const Side&, const Side&) = default;
};

struct Memory {
  uint32_t format = 0;
  std::string level;
  std::vector<std::array<float, 3>> flags;  // the control points when the file was made
  float cell_m = 0;                          // side of a cell [m]
  std::vector<std::pair<std::string, Side>> sides;  // by the side number's text, in the file's order, keys unique
  friend bool operator==(const Memory&, const Memory&) = default;
};

// What the JSON reader says of a text it refuses.
struct ParseError {
  std::string text;
};

// A polygon's toll in centimetres of way.
struct Toll {
  uint32_t poly = 0;
  uint32_t toll_cm = 0;
  friend bool operator==(const Toll&, const Toll&) = default;
};
using TollList = std::vector<Toll>;

// The tolls of sides 1 and 2, each none or a shared read-only list.
struct MemoryTolls {
  std::array<std::shared_ptr<const TollList>, 2> sides;
};
// The bots' shared world keeps one; forced by the first route that needs tolls.
using MemoryCell = sim::OnceSlot<MemoryTolls>;

// The memory folder: CORVALISK_BOTS_MEMORY as set, else "cache/memory" under the game folder's parent ("." when it
// has none).
std::filesystem::path dir(std::string_view game_dir);
// The text of a memory file.
tl::expected<Memory, ParseError> parse(std::string_view text);
// The level's memory file when it parses and fits: format 2, the level's name (ASCII case ignored), as many flags,
// each within 2 m across of the level's. Prints why a file was left aside; a missing file is silent.
std::optional<Memory> read(const std::filesystem::path& folder, std::string_view level,
                           const std::vector<std::array<float, 3>>& flags);
// read() for the view's game: its control points, its game folder's memory folder, its level's name.
std::optional<Memory> build_sides(const sim::BotView& view);
// The tolls of one side on the mesh, in polygon order, positive ones only.
TollList apply(const Memory& memory, const navmesh::NavMesh& mesh, uint32_t side, float death_m);
// Forces the cell with the view and the death metres; the trace lines go to standard error when switched on.
const MemoryTolls& world_memory(const MemoryCell& cell, const sim::BotView& view, float death_m);

}  // namespace memory
