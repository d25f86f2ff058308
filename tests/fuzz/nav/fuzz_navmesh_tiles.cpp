// Arbitrary small worlds through the tile build: a terrain of up to 64 m with heights, water and materials from
// the input, and up to four boxes or single faces placed, scaled and turned by it. Every tile is built, merged and
// joined, and the mesh must keep its invariants and survive its cache encoding; a builder failure is allowed.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gamemaker/mesh_writer.h"
#include "nav/navmesh/tile_build.h"
#include "sim/collision_mesh.h"
#include "sim/obstacles.h"
#include "world/world.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint8_t u8() { return pos < size ? data[pos++] : 0; }
  float unit() { return static_cast<float>(u8()) / 255.0f; }  // 0 … 1
  float raw() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  world::World w;
  w.world_size = 8 + (in.u8() % 57);  // 8 … 64 m: at most 2 × 2 tiles
  w.res = 2 + in.u8() % 31;
  w.y_scale = 0.05 + in.unit() * 2;
  w.sea_floor_level = in.unit() * 20;
  w.water_level = in.unit() * 40 - 10;
  w.heightmap.resize(w.res * w.res);
  for (auto& h : w.heightmap) h = static_cast<uint16_t>(in.u8() << (in.u8() & 7));
  if (in.u8() & 1) {
    w.material_size = 1 + in.u8() % 16;
    w.material_map = std::vector<uint8_t>(w.material_size * w.material_size);
    for (auto& m : *w.material_map) m = in.u8();
  }
  std::vector<sim::Obstacle> obstacles;
  const int count = in.u8() % 5;
  for (int i = 0; i < count; ++i) {
    const uint8_t mode = in.u8();
    const base::Vec3f lo{-in.unit() * 8, -in.unit() * 4, -in.unit() * 8};
    const base::Vec3f hi{in.unit() * 8 + 0.01f, in.unit() * 8 + 0.01f, in.unit() * 8 + 0.01f};
    sm::SmCollision shape = (mode & 1) ? gamemaker::box_mesh(lo, hi)
                                       : gamemaker::collision_mesh({lo, {hi.x, lo.y, lo.z}, hi}, {{.v = {0, 1, 2}}});
    sim::Obstacle o{.meshes = {std::make_shared<const sim::CollisionMesh>(sim::collision_mesh(shape))}};
    o.position = {in.unit() * 80 - 8, in.unit() * 60 - 10, in.unit() * 80 - 8};
    if (mode & 2) o.scale = {0.1f + in.unit() * 3, 0.1f + in.unit() * 3, 0.1f + in.unit() * 3};
    if (mode & 4) {
      const float a = in.unit() * 6.2831853f, c = std::cos(a), s = std::sin(a);
      o.rotation = {c, 0, -s, 0, 1, 0, s, 0, c};
    }
    if (mode & 8) o.position.y = in.raw();  // any number at all, NaN and infinities included
    obstacles.push_back(std::move(o));
  }
  const navmesh::Params params;
  const auto geometry = navmesh::gather_geometry(obstacles, params);
  const auto made = navmesh::tile_grid(w, geometry, params);
  if (!made) __builtin_trap();  // 64 m at most: always a grid
  const navmesh::TileGrid& grid = *made;
  std::vector<std::pair<uint64_t, navmesh::TileResult>> results;
  for (uint64_t t = 0; t < uint64_t{grid.side} * grid.side; ++t) {
    auto r = navmesh::build_tile(w, geometry, grid.lists[t], params, static_cast<uint32_t>(t % grid.side),
                                 static_cast<uint32_t>(t / grid.side), grid.ymin, grid.ymax);
    if (!r) return 0;
    results.emplace_back(t, std::move(*r));
  }
  const navmesh::NavMesh mesh = navmesh::merge_tiles(params, grid, std::move(results));
  if (!navmesh::check_invariants(mesh)) __builtin_trap();
  auto back = navmesh::decode(navmesh::encode(mesh));
  if (!back || !back->same_record(mesh)) __builtin_trap();
  return 0;
}
