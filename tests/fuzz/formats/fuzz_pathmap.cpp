// Any bytes through the path-map reader: an error or a grid that keeps its invariants, never a crash or more
// memory than MAX_GRID_CELLS plus the input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/pathmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto map = pathmap::read(std::span(data, size));
  if (!map) {
    (void)map.error().text();
    return 0;
  }
  if (map->width * map->height != map->cells.size() || map->cells.size() > pathmap::MAX_GRID_CELLS) __builtin_trap();
  if (map->bits != 1 && map->bits != 2 && map->bits != 4 && map->bits != 8) __builtin_trap();
  for (uint8_t v : map->cells) {
    if (map->bits < 8 && (v >> map->bits) != 0) __builtin_trap();
  }
  return 0;
}
