// The terrain heightmap file and the ground queries over a World's terrain fields: exact height and slopes,
// the wrapped height-and-normal sampler, segment casts. Every query reads only the World, allocates nothing and
// computes each step in the float width the game uses (64-bit unless a step says 32-bit), so results repeat
// bit for bit. A World whose terrain passed `check_world_size` never divides by a zero cell.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "base/vec3.h"
#include "world/world.h"

namespace terrain {

struct Heightmap {
  std::vector<uint16_t> samples;  // res × res, row-major
  uint64_t res = 0;               // samples per side [>= 1]
};

// Decodes a heightmap file: headerless little-endian 16-bit samples, row by row along z. An odd last byte is
// ignored. None when the sample count is 0 or not a square (the loader reports "heightmap is not square").
std::optional<Heightmap> read_heightmap(std::span<const uint8_t> bytes);

// The largest samples-per-side the wrapped sampler can index (it takes `res` as an unsigned 32-bit number).
inline constexpr uint64_t MAX_RES = UINT32_MAX;

// Refuses a terrain the queries cannot serve: a `world_size` that is not a finite number at least `res` makes
// the wrapped sampler's cell 0 and every height not-a-number; a `res` of 0 or above MAX_RES has no cell at all.
// The error text names the value.
tl::expected<void, std::string> check_world_size(double world_size, uint64_t res);

struct HeightSlope {
  double height_m = 0;
  double slope_x = 0;  // height difference across one cell along x [m], not per metre
  double slope_z = 0;  // likewise along z
};

// The exact surface height at (x, z) and its slopes; none outside the grid (0 to (res - 1) × cell on each axis)
// or for a coordinate that is not a number. An interpolated height of exactly 0 reads as `sea_floor_level`.
std::optional<HeightSlope> height_at(const world::World& world, double x, double z);

// The unit normal of a surface with the given slopes, computed in 64-bit and narrowed to 32-bit floats.
base::Vec3f slope_normal(const world::World& world, const HeightSlope& slopes);

struct WrappedHeight {
  double height_m = 0;
  base::Vec3f normal{0, 1, 0};  // unit length
};

// A coarser sampler defined everywhere: whole-metre cells, grid indices wrapping by `res` - 1 (a true wrap for a
// power-of-two `res`), coordinates truncated toward zero so that negative ones give fractions in (-1, 0].
WrappedHeight height_normal_wrapped(const world::World& world, float x, float z);

// The first hit of the segment from `start` to `start + delta` with the terrain surface, walking only the
// cells its ground projection crosses. Only a segment entering the surface from above and ending on or below
// its tangent plane hits; water is not considered. A segment with a coordinate that is not finite meets nothing.
std::optional<world::TerrainHit> cast_segment(const world::World& world, base::Vec3f start, base::Vec3f delta);

}  // namespace terrain
