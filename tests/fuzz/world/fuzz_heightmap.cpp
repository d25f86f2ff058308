// A heightmap file plus world numbers and query points through every ground query. A terrain that passes the
// world-size check must answer finite heights and normals for points within 10^9 m (beyond 2^31 cells the
// wrapped sampler's index saturates and its fraction grows without bound), and every query must end without
// touching memory outside the World.
//
// Input: world_size (f64), y_scale (f32), sea_floor_level (f32), x, z, then a segment's start and delta
// (8 × f32), then the heightmap bytes, which also serve as the material map.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "world/terrain.h"

namespace {

struct Params {
  double world_size;
  float y_scale, sea_floor, x, z;
  float start[3], delta[3];
};

bool within(float v, float limit) { return std::isfinite(v) && std::fabs(v) < limit; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Params p;
  if (size < sizeof p) return 0;
  std::memcpy(&p, data, sizeof p);
  std::span<const uint8_t> file(data + sizeof p, size - sizeof p);

  auto map = terrain::read_heightmap(file);
  if (!map) return 0;
  if (map->samples.size() != map->res * map->res) __builtin_trap();
  if (!terrain::check_world_size(p.world_size, map->res)) return 0;

  world::World w;
  w.world_size = p.world_size;
  w.y_scale = p.y_scale;
  w.sea_floor_level = p.sea_floor;
  w.heightmap = std::move(map->samples);
  w.res = map->res;
  w.material_size = w.res;
  w.material_map = std::vector<uint8_t>(file.begin(), file.end());

  auto ground = w.height_normal(p.x, p.z);
  auto wrapped = terrain::height_normal_wrapped(w, p.x, p.z);
  auto exact = terrain::height_at(w, p.x, p.z);
  if (exact) (void)terrain::slope_normal(w, *exact);
  uint8_t material = w.material_at(p.x, p.z);
  if (material > 15) __builtin_trap();
  (void)w.segment_hit({p.start[0], p.start[1], p.start[2]}, {p.delta[0], p.delta[1], p.delta[2]});

  if (within(p.x, 1e9f) && within(p.z, 1e9f) && within(p.y_scale, 1e20f) && within(p.sea_floor, 1e30f)) {
    const auto& n = wrapped.normal;
    if (!std::isfinite(wrapped.height_m) || !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) {
      __builtin_trap();
    }
    if (!std::isfinite(ground.height_m) || !std::isfinite(ground.normal.y)) __builtin_trap();
  }
  return 0;
}
