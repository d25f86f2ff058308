// Writers of a level's ground files: the heightmap (headerless little-endian 16-bit samples, row by row along z)
// and the material map (one byte per cell, row by row along z, the low 4 bits the material index).
// The bytes are exactly what the terrain reader and the level loader read back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace gamemaker {

// Heights in metres of a level at ground position (x, z).
using HeightFn = std::function<double(double x_m, double z_m)>;
// The material byte of the cell whose centre is at (x, z); only its low 4 bits are the material index.
using MaterialFn = std::function<uint8_t(double x_m, double z_m)>;

// res × res samples; sample (c, r) is the height at (c × cell, r × cell), cell = world_size / res, stored as
// round(height / y_scale × 256) clamped to [0, 65535].
std::vector<uint8_t> heightmap_bytes(uint64_t res, double world_size, double y_scale, const HeightFn& height_m);

// size × size cells over [0, world_size]²; cell (col, row) holds material(centre of that cell).
std::vector<uint8_t> material_map_bytes(uint64_t size, double world_size, const MaterialFn& material);

}  // namespace gamemaker
