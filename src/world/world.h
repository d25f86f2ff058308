// The loaded level world. Only the terrain fields are here so far; the level loader adds the level name, the
// texture names, the static objects, the spawners and the combat area when it is built.
// Filled once by the loader, then only read (by any thread). `heightmap` always holds `res` × `res` samples and
// `material_map`, when present, at least `material_size`² bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "world/ground.h"

namespace world {

struct World final : Ground, GroundCast {
  // Terrain. A default World is a flat one-sample ground, so that every query answers.
  double world_size = 2048;       // side of the level [m]; the height grid's cell is world_size / res
  double y_scale = 1;             // vertical scale of the height samples
  double water_level = 0;         // height of the water surface [m]
  double sea_floor_level = 5;     // height reported where the interpolated height is exactly 0 [m]
  std::vector<uint16_t> heightmap = {0};  // res × res samples, row-major: row r (along z) then column c (along x)
  uint64_t res = 1;                       // samples per side [>= 1]
  uint64_t material_size = 0;             // material cells per side [>= 1 when material_map is present]
  std::optional<std::vector<uint8_t>> material_map;  // row-major like the heightmap; low 4 bits = material index

  HeightNormal height_normal(float x, float z) const override;
  std::optional<TerrainHit> segment_hit(base::Vec3f start, base::Vec3f delta) const override;
  uint8_t material_at(float x, float z) const override;
  float water_level_m() const override;
};

// The material index (0 to 15) under ground position (x, z); 0 without a material map or outside the world.
uint8_t material_at(const World& world, double x, double z);

}  // namespace world
