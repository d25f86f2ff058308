// A flat square of land for the side's ground tests: 3 km of terrain at one height from (0, 0), the water below
// it, and everything off the terrain counting as sea.
#pragma once

#include <vector>

#include "world/terrain.h"
#include "world/world.h"

namespace match_test {

inline world::World flat_land() {
  world::World w;
  w.world_size = 4000;
  w.res = 4;
  w.y_scale = 0.05;
  w.heightmap = std::vector<uint16_t>(16, 600);
  w.water_level = 0;
  return w;
}

inline float land_height(const world::World& w) {
  return static_cast<float>(terrain::height_at(w, 1500, 1500)->height_m);
}

}  // namespace match_test
