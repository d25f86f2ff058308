// The two faces the level's ground shows to the simulation: `Ground` (height and normal, material, water level)
// for moving bodies, soldiers and vehicles, and `GroundCast` (first hit of a segment, material, water level) for
// projectiles. `World` implements both; the queries only read it and may run on any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "base/vec3.h"

namespace world {

// Where a segment first meets the terrain surface.
struct TerrainHit {
  base::Vec3f point;   // on the surface [m]
  base::Vec3f normal;  // unit length, pointing up out of the ground
};

struct HeightNormal {
  float height_m = 0;
  base::Vec3f normal{0, 1, 0};  // unit length
};

class Ground {
 public:
  virtual ~Ground() = default;
  // Defined at every ground position (x, z): the exact surface inside the height grid, the wrapped sampler
  // outside it.
  virtual HeightNormal height_normal(float x, float z) const = 0;
  virtual uint8_t material_at(float x, float z) const = 0;  // 0 to 15
  virtual float water_level_m() const = 0;
};

class GroundCast {
 public:
  virtual ~GroundCast() = default;
  // First hit of the segment from `start` to `start + delta` entering the surface from above; water is ignored.
  virtual std::optional<TerrainHit> segment_hit(base::Vec3f start, base::Vec3f delta) const = 0;
  virtual uint8_t material_at(float x, float z) const = 0;  // 0 to 15
  virtual float water_level_m() const = 0;
};

}  // namespace world
