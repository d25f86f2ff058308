// Script lines into a template registry, then the level world over them: terrain template and values, template
// trees, static objects and spawners. The bytes after the first zero byte are the heightmap file, and the
// material map too. A World that loads keeps its invariants: a world size the ground queries can divide by,
// a material map at least material_size² long, spawners that spawn at least one object, and no number the tick
// computes with that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../../world/script_feed.h"
#include "world/load.h"
#include "world/terrain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t zero = all.find('\0');
  std::string_view script = all.substr(0, zero);
  base::Bytes file;
  if (zero != std::string_view::npos) file.assign(data + zero + 1, data + size);

  world_test::ScriptFeed feed;
  feed.run(script);
  auto w = world::load_with(feed.registry, "Fuzz", [&](std::string_view) -> base::IoResult<base::Bytes> {
    return file;
  });
  if (!w) return 0;
  if (!terrain::check_world_size(w->world_size, w->res)) __builtin_trap();
  if (w->heightmap.size() != w->res * w->res) __builtin_trap();
  if (w->material_map && w->material_map->size() / w->material_size < w->material_size) __builtin_trap();
  if (w->static_objects.size() > feed.registry.objects.size()) __builtin_trap();
  // Nothing that the tick will compute with is not-a-number or infinite.
  auto finite = [](const world::Vec3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (!std::isfinite(w->water_level) || !std::isfinite(w->y_scale) || !std::isfinite(w->sea_floor_level)) {
    __builtin_trap();
  }
  for (const auto& o : w->static_objects) {
    if (!finite(o.position)) __builtin_trap();
  }
  for (const auto& s : w->spawners) {
    if (s.max_spawned < 1) __builtin_trap();
    if (!finite(s.position) || !finite(s.rotation) || !finite(s.spawn_offset)) __builtin_trap();
    if (!std::isfinite(s.min_spawn_delay) || !std::isfinite(s.max_spawn_delay) || !std::isfinite(s.distance) ||
        !std::isfinite(s.radius)) {
      __builtin_trap();
    }
  }
  if (w->combat_area && (!std::isfinite(w->combat_area->min_x) || !std::isfinite(w->combat_area->extent_z))) {
    __builtin_trap();
  }
  (void)w->height_normal(100, 100);
  (void)world::material_at(*w, 10, 10);
  return 0;
}
