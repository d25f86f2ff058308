// Heightmap and material map bytes from functions of the ground position. Sample values are rounded and
// clamped here, so any height function gives a valid file.
#include "gamemaker/terrain_writer.h"

#include <algorithm>
#include <cmath>

namespace gamemaker {

std::vector<uint8_t> heightmap_bytes(uint64_t res, double world_size, double y_scale, const HeightFn& height_m) {
  double cell = world_size / static_cast<double>(res);
  std::vector<uint8_t> out;
  out.reserve(res * res * 2);
  for (uint64_t r = 0; r < res; ++r) {
    for (uint64_t c = 0; c < res; ++c) {
      double h = height_m(static_cast<double>(c) * cell, static_cast<double>(r) * cell);
      auto sample = static_cast<uint16_t>(std::clamp(std::round(h / y_scale * 256.0), 0.0, 65535.0));
      out.push_back(static_cast<uint8_t>(sample & 0xFF));
      out.push_back(static_cast<uint8_t>(sample >> 8));
    }
  }
  return out;
}

std::vector<uint8_t> material_map_bytes(uint64_t size, double world_size, const MaterialFn& material) {
  double cell = world_size / static_cast<double>(size);
  std::vector<uint8_t> out;
  out.reserve(size * size);
  for (uint64_t row = 0; row < size; ++row) {
    for (uint64_t col = 0; col < size; ++col) {
      out.push_back(material((static_cast<double>(col) + 0.5) * cell, (static_cast<double>(row) + 0.5) * cell));
    }
  }
  return out;
}

}  // namespace gamemaker
