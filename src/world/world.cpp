// The World's two ground interfaces over the terrain queries, and the material lookup. Nothing here allocates or
// changes the World.
#include "world/world.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/platform.h"
#include "world/terrain.h"

namespace world {

HeightNormal World::height_normal(float x, float z) const {
  if (auto exact = terrain::height_at(*this, x, z)) {
    return HeightNormal{.height_m = static_cast<float>(exact->height_m), .normal = terrain::slope_normal(*this, *exact)};
  }
  auto wrapped = terrain::height_normal_wrapped(*this, x, z);
  return HeightNormal{.height_m = static_cast<float>(wrapped.height_m), .normal = wrapped.normal};
}

std::optional<TerrainHit> World::segment_hit(base::Vec3f start, base::Vec3f delta) const {
  return terrain::cast_segment(*this, start, delta);
}

uint8_t World::material_at(float x, float z) const { return world::material_at(*this, x, z); }

float World::water_level_m() const { return static_cast<float>(water_level); }

uint8_t material_at(const World& w, double x, double z) {
  if (!w.material_map || w.material_map->empty() || w.material_size == 0) return 0;
  if (!(x >= 0 && x <= w.world_size) || !(z >= 0 && z <= w.world_size)) return 0;
  double s = static_cast<float>(w.material_size) / static_cast<float>(w.world_size);
  // x and z are at least 0 here, so row and column are too; the index saturates instead of wrapping.
  auto row = base::saturate_cast<uint64_t>(z * s);
  auto col = base::saturate_cast<uint64_t>(x * s);
  std::optional<uint64_t> product = base::checked_mul(row, w.material_size);
  uint64_t index = product ? base::checked_add(*product, col).value_or(UINT64_MAX) : UINT64_MAX;
  // The linear index is clamped, not the column: x = world_size reads the next row's first cell, or the last
  // cell on the last row. The map's length bounds it too, which the loader's size check already implies.
  uint64_t cells = w.material_size > UINT32_MAX ? UINT64_MAX : w.material_size * w.material_size;
  uint64_t last = std::min<uint64_t>(cells, w.material_map->size()) - 1;
  return (*w.material_map)[std::min(index, last)] & 0x0F;
}

}  // namespace world
