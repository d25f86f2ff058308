// Writes the seed path maps of the grid graph's fuzz target: bots_fuzz_seeds <seeds folder>/fuzz_grid_search.
// Each seed is a path-map file followed by eight floats (start, goal, an avoid point, a radius and a skip).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "gamemaker/pathmap_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bots_fuzz_seeds <folder>\n");
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  const auto put = [&](const char* name, std::vector<uint8_t> bytes, std::initializer_list<float> tail) {
    for (const float v : tail) {
      uint8_t b[4];
      std::memcpy(b, &v, 4);
      bytes.insert(bytes.end(), b, b + 4);
    }
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
  };
  // 64 × 64 cells in 4 × 4 tiles: a wall across the middle with a gap, and a partly blocked corner.
  const gamemaker::PathMapShape shape{.tile_cols_log2 = 2, .tile_rows_log2 = 2, .tile_units_log2 = 4};
  std::vector<uint8_t> cells(shape.width() * shape.height(), 0);
  for (uint64_t x = 0; x < 60; ++x) cells[32 * shape.width() + x] = 1;
  cells[10 * shape.width() + 10] = 1;
  put("wall_with_gap", gamemaker::pathmap_bytes(shape, cells), {3, 3, 5, 120, 60, 64, 4, 2});
  put("avoid_on_the_goal", gamemaker::pathmap_bytes(shape, cells), {3, 3, 100, 3, 100, 3, 0, 0});
  std::vector<uint8_t> open(shape.width() * shape.height(), 0);
  put("open_far_goal", gamemaker::pathmap_bytes({.tile_units_log2 = 6, .palette = false}, open),
      {1, 1, 127, 127, -1, -1, 1e30f, -5});
  return 0;
}
