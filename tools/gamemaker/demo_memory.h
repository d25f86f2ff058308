// The demo level's bot memory file: what earlier games on it taught, written where the server looks for it,
// "cache/memory/Demo_Island.json" beside the game folder. The flags are the level's three control points; the
// deaths gather round the village.
#pragma once

#include <array>
#include <filesystem>

#include "base/error.h"

namespace gamemaker {

inline constexpr float DEMO_MEMORY_CELL_M = 8.0f;
// The control points of the demo level's conquest, in the level's order: base 1, base 2, the village, the island.
inline constexpr std::array<std::array<float, 3>, 4> DEMO_FLAGS{
    {{200, 40, 200}, {1800, 40, 1800}, {1024, 35, 1024}, {1355, 20, 650}}};

// The memory file's text.
std::string demo_memory_text();
// Writes it as "cache/memory/<level>.json" under the parent of `game` (the game folder).
base::IoResult<void> write_demo_memory(const std::filesystem::path& game);

}  // namespace gamemaker
