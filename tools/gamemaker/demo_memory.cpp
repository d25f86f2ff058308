// The demo memory file, written out as the learning tool would: format 2, the level's name, its flags, a cell
// size and per side a foot layer whose cells round the village carry deaths over the mean (and an empty vehicle
// layer).
#include "gamemaker/demo_memory.h"

#include <string>

#include <fmt/format.h>

#include "gamemaker/game_folder.h"
#include "gamemaker/scripts_writer.h"

namespace gamemaker {
namespace {

// The cells of one side's foot layer: a 4 x 4 block round the village, more deaths toward its middle.
std::string village_cells(float weight) {
  std::string out;
  const int centre = static_cast<int>(DEMO_FLAGS[2][0] / DEMO_MEMORY_CELL_M);
  for (int i = centre - 2; i < centre + 2; ++i) {
    for (int j = centre - 2; j < centre + 2; ++j) {
      const bool middle = (i == centre - 1 || i == centre) && (j == centre - 1 || j == centre);
      if (!out.empty()) out += ", ";
      out += fmt::format("[{}, {}, 1.0, 2.0, 0.5, {:.2f}]", i, j, (middle ? 1.0f : 0.25f) * weight);
    }
  }
  return out;
}

}  // namespace

std::string demo_memory_text() {
  std::string flags;
  for (const auto& f : DEMO_FLAGS) {
    if (!flags.empty()) flags += ", ";
    flags += fmt::format("[{}, {}, {}]", f[0], f[1], f[2]);
  }
  return fmt::format(
      "{{\n  \"format\": 2,\n  \"level\": \"{}\",\n  \"flags\": [{}],\n  \"cell_m\": {},\n  \"sides\": {{\n"
      "    \"1\": {{\"foot\": {{\"mean\": 0.5, \"cells\": [{}]}}, \"vehicle\": {{\"mean\": 0.0, \"cells\": []}}}},\n"
      "    \"2\": {{\"foot\": {{\"mean\": 0.5, \"cells\": [{}]}}, \"vehicle\": {{\"mean\": 0.0, \"cells\": []}}}}\n"
      "  }}\n}}\n",
      DEMO_LEVEL, flags, DEMO_MEMORY_CELL_M, village_cells(1.0f), village_cells(0.5f));
}

base::IoResult<void> write_demo_memory(const std::filesystem::path& game) {
  std::filesystem::path folder = game.parent_path();
  if (folder.empty()) folder = ".";
  const std::string text = demo_memory_text();
  return write_file(folder / "cache" / "memory" / (std::string(DEMO_LEVEL) + ".json"),
                    std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace gamemaker
